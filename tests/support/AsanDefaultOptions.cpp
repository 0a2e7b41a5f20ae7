// Linked into every program of an AddressSanitizer build (cmake/KelvoryCommon.cmake); ASAN_OPTIONS
// from the environment still override it. Weak, so that a test library's own definition wins.
#include "AsanDefaultOptions.h"

extern "C" __attribute__((weak)) const char* __asan_default_options() { return KELVORY_ASAN_DEFAULT_OPTIONS; }
