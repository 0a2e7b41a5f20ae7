// model_preview [--frame N] [--size PX] MODEL.fbx... OUTPUT_DIR
// Draws each model with its texture and a light from two turntable angles and saves PNGs.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PreviewApp.h"
#include "ofAppRunner.h"

namespace {

int usage() {
	std::fprintf(stderr, "usage: model_preview [--frame N] [--size PX] MODEL.fbx... OUTPUT_DIR\n");
	return 2;
}

bool parseInt(const char* s, int lo, int hi, int& out) {
	char* end = nullptr;
	const long v = std::strtol(s, &end, 10);
	if (!s[0] || *end || v < lo || v > hi) return false;
	out = static_cast<int>(v);
	return true;
}

} // namespace

int main(int argc, char** argv) {
	PreviewApp::Options options;
	std::vector<std::string> paths;
	for (int i = 1; i < argc; ++i) {
		const std::string a = argv[i];
		if (a == "--frame" || a == "--size") {
			if (i + 1 >= argc) return usage();
			const bool ok = a == "--frame" ? parseInt(argv[++i], 0, 100000, options.frame)
			                               : parseInt(argv[++i], 16, 4096, options.size);
			if (!ok) return usage();
		} else {
			paths.push_back(a);
		}
	}
	if (paths.size() < 2) return usage();
	options.outputDir = paths.back();
	paths.pop_back();
	options.models = paths;

	ofSetupOpenGL(320, 240, OF_WINDOW);
	return ofRunApp(new PreviewApp(options));
}
