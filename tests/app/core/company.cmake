quillon_add_test(tst_company SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/forms/tst_company.cpp LIBS quillon_core_forms)
add_dependencies(tst_company QNPrint MorPrvw)
