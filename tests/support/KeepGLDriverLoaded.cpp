// Each run of the loop terminates GLFW, which unloads Mesa's GLX vendor library and driver. Leak
// reports about memory Mesa keeps would then point into unloaded code, which the sanitizer
// suppressions cannot match; keeping them loaded for the whole test lets the reports name them.
#include <dlfcn.h>

#include <initializer_list>

namespace {
const bool kept = [] {
	for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
		dlopen(lib, RTLD_NOW | RTLD_NODELETE);
	}
	return true;
}();
} // namespace
