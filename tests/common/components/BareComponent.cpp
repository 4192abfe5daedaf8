// A shared library with none of the component entries.

#include "Objects.h"

QUILLON_COMPONENT_ENTRY int bareLibraryMarker() {
    return 42;
}
