target_sources(quillon_core_forms PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/forms/frmCmpSelect.h ${CMAKE_CURRENT_SOURCE_DIR}/forms/frmCmpSelect.cpp)
