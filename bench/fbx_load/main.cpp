// Load time of each FBX file with our reader against Assimp reading the same file (no
// post-processing), with the ratio printed at the end; and the cost of evaluating one pose.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fbx/Scene.h"

namespace {

std::vector<std::string> defaultFiles() {
    std::vector<std::string> out;
    if (DIR* d = opendir(KELVORY_DATA_DIR)) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".fbx") == 0) out.push_back(std::string(KELVORY_DATA_DIR) + "/" + n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void loadOurs(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        fbx::Scene scene;
        if (!scene.load(path)) state.SkipWithError(scene.error().c_str());
        benchmark::DoNotOptimize(scene.nodes().size());
    }
}

void loadAssimp(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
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
    const fbx::Time t = stack ? fbx::Time((stack->localTimeSpan.start.ticks + stack->localTimeSpan.stop.ticks) / 2) : fbx::Time::infinite();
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
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty()) files = defaultFiles();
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
            std::printf("%s: ours / Assimp load time = %.2f\n", name.c_str(), a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
