// A component whose registration takes far longer than anyone waits for it.

#include "Objects.h"

#include <chrono>
#include <thread>

QUILLON_COMPONENT_ENTRY int DllRegisterServer() {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return 0;
}

QUILLON_COMPONENT_ENTRY int DllUnregisterServer() {
    return 0;
}
