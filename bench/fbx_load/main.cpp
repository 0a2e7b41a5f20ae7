// Load time of each FBX file with our reader against Assimp reading the same file (no
// post-processing), with the ratio printed at the end; the peak heap memory of one load beside
// it; and the cost of evaluating one pose.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "fbx/Scene.h"

namespace {

// Heap bytes in use and their high-water mark, kept by the replaced operator new and delete below.
std::atomic<long long> heapInUse{0}, heapPeak{0};

void* countedAlloc(std::size_t size) {
	void* p = std::malloc(size ? size : 1);
	if (!p) throw std::bad_alloc();
	const long long now = heapInUse += static_cast<long long>(malloc_usable_size(p));
	long long peak = heapPeak.load();
	while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
	return p;
}

void countedFree(void* p) {
	if (!p) return;
	heapInUse -= static_cast<long long>(malloc_usable_size(p));
	std::free(p);
}

// The most heap memory one call holds at any moment above what was in use before it, in MB.
double peakMegabytes(const std::function<void()>& work) {
	const long long before = heapInUse.load();
	heapPeak = before;
	work();
	return static_cast<double>(heapPeak.load() - before) / (1024.0 * 1024.0);
}

void loadOurs(benchmark::State& state, const std::string& path) {
	for (auto _ : state) {
		fbx::Scene scene;
		if (!scene.load(path)) state.SkipWithError(scene.error().c_str());
		benchmark::DoNotOptimize(scene.nodes().size());
	}
	// Peak while loading, and what the loaded scene keeps.
	double kept = 0;
	state.counters["peak_MB"] = peakMegabytes([&] {
		const long long before = heapInUse.load();
		fbx::Scene scene;
		if (!scene.load(path)) state.SkipWithError(scene.error().c_str());
		kept = static_cast<double>(heapInUse.load() - before) / (1024.0 * 1024.0);
	});
	state.counters["kept_MB"] = kept;
}

void loadAssimp(benchmark::State& state, const std::string& path) {
	for (auto _ : state) {
		Assimp::Importer importer;
		const aiScene* scene = importer.ReadFile(path, 0);
		if (!scene) state.SkipWithError(importer.GetErrorString());
		benchmark::DoNotOptimize(scene);
	}
	state.counters["peak_MB"] = peakMegabytes([&] {
		Assimp::Importer importer;
		benchmark::DoNotOptimize(importer.ReadFile(path, 0));
	});
}

// One pose of every node: local transforms at a time inside the first stack, as a player's
// update asks for them each frame.
void evaluatePose(benchmark::State& state, const std::string& path) {
	fbx::Scene scene;
	if (!scene.load(path)) {
		state.SkipWithError(scene.error().c_str());
		return;
	}
	const fbx::AnimStack* stack = scene.currentAnimStack();
	const fbx::Time t = stack ? fbx::Time((stack->localTimeSpan.start.ticks + stack->localTimeSpan.stop.ticks) / 2)
	                          : fbx::Time::infinite();
	for (auto _ : state)
		for (const fbx::Node* n : scene.nodes()) benchmark::DoNotOptimize(n->evaluateLocalTransform(t));
	state.counters["nodes"] = static_cast<double>(scene.nodes().size());
}

// Prints as usual and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override {
		ConsoleReporter::ReportRuns(runs);
		for (const Run& r : runs)
			if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
				times[r.benchmark_name()] = r.GetAdjustedRealTime();
				auto peak = r.counters.find("peak_MB");
				if (peak != r.counters.end()) peaks[r.benchmark_name()] = peak->second.value;
			}
	}
	std::map<std::string, double> times, peaks;
};

} // namespace

int main(int argc, char** argv) {
	// The readers are compared, not the kernel: without this glibc hands the pages back after every
	// iteration's frees and takes them again in the next, which both readers would pay alike. (The
	// program itself keeps blocks of 1 MiB and more on mmap, see ofAppGLFWWindow.)
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	benchmark::Initialize(&argc, argv);
	std::vector<std::string> files(argv + 1, argv + argc);
	if (files.empty()) files = BenchFiles::defaultFiles();
	if (files.empty()) {
		std::printf("fbx_load_bench: no FBX files given or found in %s\n", KELVORY_DATA_DIR);
		return 0;
	}
	for (const std::string& f : files) {
		const std::string name = f.substr(f.find_last_of('/') + 1);
		benchmark::RegisterBenchmark(("ours/" + name).c_str(), loadOurs, f)->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("assimp/" + name).c_str(), loadAssimp, f)->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("pose/" + name).c_str(), evaluatePose, f)->Unit(benchmark::kMicrosecond);
	}
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	for (const std::string& f : files) {
		const std::string name = f.substr(f.find_last_of('/') + 1);
		auto a = reporter.times.find("ours/" + name), b = reporter.times.find("assimp/" + name);
		if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
			std::printf("%s: ours / Assimp load time = %.2f, peak memory ours %.2f MB, Assimp %.2f MB\n", name.c_str(),
			            a->second / b->second, reporter.peaks["ours/" + name], reporter.peaks["assimp/" + name]);
	}
	benchmark::Shutdown();
	return 0;
}

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
	try {
		return countedAlloc(size);
	} catch (...) {
		return nullptr;
	}
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
