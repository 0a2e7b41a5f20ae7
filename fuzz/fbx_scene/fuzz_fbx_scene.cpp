// Feeds arbitrary bytes to a whole model load without a GL context: the reader, then textures,
// materials, clocks, meshes in both layouts, clusters and skeletons; then every mesh is copied
// and deformed as a player would.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ofLog.h"
#include "ofxFBXScene.h"

namespace {

std::string inputPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
	char name[] = "/tmp/fuzz_fbx_scene_XXXXXX";
	const int fd = mkstemp(name);
	if (fd >= 0) close(fd);
	inputPath = name;
	// The load's report and log lines would drown libFuzzer's own output.
	if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
	ofSetLogLevel(OF_LOG_SILENT);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	if (FILE* f = std::fopen(inputPath.c_str(), "wb")) {
		std::fwrite(data, 1, size, f);
		std::fclose(f);
	} else {
		return 0;
	}
	ofxFBXScene scene;
	scene.gl = ofxFBXGL::headless();
	if (!scene.load(inputPath)) return 0;
	fbx::Time times[] = {fbx::Time::infinite(), fbx::Time::fromSeconds(0.5)};
	for (auto& mesh : scene.getMeshes()) {
		ofMesh copy;
		mesh->configureMesh(copy);
		for (fbx::Time& t : times) mesh->updateMesh(&copy, t, scene.currentAnimLayer, nullptr);
		mesh->draw(&copy);
	}
	return 0;
}
