// The whole model load, reader plus population (textures decoded, materials, clocks, meshes,
// clusters, skeletons), against Assimp importing the same file (no post-processing), with the
// ratio printed at the end. No GL context: buffers and texture uploads are left out.
// fbx_scene_load_bench [benchmark flags] [file.fbx ...]   (default: every data/*.fbx)
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "ofxFBXScene.h"

namespace {

// The load prints its import report; keep it off the benchmark table.
class QuietStdout {
public:
	// Points descriptor 1 at /dev/null for the object's lifetime. Both stdio and iostream buffers
	// are flushed first, so text written earlier is not lost to the null device.
	QuietStdout() {
		std::fflush(stdout);
		std::cout.flush();
		// Keeps a copy of the real stdout so the destructor can put it back.
		saved = dup(STDOUT_FILENO);
		const int null = open("/dev/null", O_WRONLY);
		// Swapping descriptor 1 itself silences every writer to it, not just one stream.
		dup2(null, STDOUT_FILENO);
		close(null);
	}
	~QuietStdout() {
		// Flushes again so buffered import report text goes to /dev/null instead of appearing
		// after the restore.
		std::fflush(stdout);
		std::cout.flush();
		dup2(saved, STDOUT_FILENO);
		close(saved);
	}

private:
	// Duplicate of the original stdout, owned and closed by the destructor.
	int saved;
};

void loadScene(benchmark::State& state, const std::string& path, bool textures) {
	ofxFBXSceneSettings settings;
	settings.importTextures = textures;
	// Lives only for this call, so stdout is back before the run's results are printed.
	QuietStdout quiet;
	for (auto _ : state) {
		// A fresh scene each iteration, so the time includes building and destroying everything
		// loaded.
		ofxFBXScene scene;
		scene.gl = ofxFBXGL::headless();
		if (!scene.load(path, settings)) state.SkipWithError("load failed");
		// Using the mesh count keeps the load from being optimised away.
		benchmark::DoNotOptimize(scene.getMeshes().size());
	}
}

void importAssimp(benchmark::State& state, const std::string& path) {
	for (auto _ : state) {
		Assimp::Importer importer;
		// Flags of 0 ask for no post-processing steps.
		const aiScene* scene = importer.ReadFile(path, 0);
		if (!scene) state.SkipWithError(importer.GetErrorString());
		benchmark::DoNotOptimize(scene);
	}
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override {
		ConsoleReporter::ReportRuns(runs);
		for (const Run& r : runs)
			if (r.run_type == Run::RT_Iteration && !r.error_occurred)
				times[r.benchmark_name()] = r.GetAdjustedRealTime();
	}
	std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
	benchmark::Initialize(&argc, argv);
	std::vector<std::string> files(argv + 1, argv + argc);
	if (files.empty()) files = BenchFiles::defaultFiles();
	if (files.empty()) {
		std::printf("fbx_scene_load_bench: no FBX files given or found in %s\n", KELVORY_DATA_DIR);
		return 0;
	}
	for (const std::string& f : files) {
		// With no slash, find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole path.
		const std::string name = f.substr(f.find_last_of('/') + 1);
		benchmark::RegisterBenchmark(("scene/" + name).c_str(), loadScene, f, true)->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("scene_no_textures/" + name).c_str(), loadScene, f, false)
		        ->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("assimp/" + name).c_str(), importAssimp, f)->Unit(benchmark::kMillisecond);
	}
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	for (const std::string& f : files) {
		const std::string name = f.substr(f.find_last_of('/') + 1);
		const auto assimp = reporter.times.find("assimp/" + name);
		// Without an Assimp time above zero there is nothing to divide by, so the file is skipped.
		if (assimp == reporter.times.end() || assimp->second <= 0) continue;
		for (const char* kind : {"scene", "scene_no_textures"}) {
			const auto ours = reporter.times.find(std::string(kind) + "/" + name);
			if (ours != reporter.times.end())
				std::printf("%s: %s load / Assimp import time = %.2f\n", name.c_str(), kind,
				            ours->second / assimp->second);
		}
	}
	benchmark::Shutdown();
	return 0;
}
