/*
 * Google Benchmark cases for the FBX player: whole frames of many dog players and of the head with
 * its jaw turned, the four skinning kernels on a synthetic skin, blend shapes, player setup, and
 * posing alone. A replaced global operator new counts every heap allocation. The frame cases
 * report that count per iteration as allocs/frame, taken after one untimed frame. An elapsed-time
 * source reads gMicros, so each case moves the clock by hand or not at all. main strips a --once
 * flag, which pins every case to one iteration, before handing the rest of the arguments to the
 * library.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "fbx/Quaternion.h"
#include "ofUtils.h"
#include "ofxFBXManager.h"
#include "ofxFBXScene.h"
#include "ofxFBXSkinning.h"

// Every heap allocation of the process is counted, so a frame can report how many it made.
namespace {
// Only the running total matters, so relaxed increments are enough; cases read it before and after
// their timed loop.
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t size) {
	gAllocations.fetch_add(1, std::memory_order_relaxed);
	// Asking for at least one byte keeps a zero-sized new from getting a null result from malloc;
	// any real failure becomes bad_alloc as operator new requires.
	if (void* p = std::malloc(size ? size : 1)) return p;
	throw std::bad_alloc();
}
// Array new goes through the counted scalar form, so each array counts as exactly one allocation.
void* operator new[](std::size_t size) { return operator new(size); }
// Frees pair with the malloc above and are not counted; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string dataPath(const std::string& name) { return std::string(KELVORY_SOURCE_DIR) + "/data/" + name; }

// The import report and the per-frame console lines stay out of the numbers.
struct Quiet {
	// sink must be declared before old: old's initializer hands sink's buffer to cout, so
	// reversing them would give cout a buffer not yet constructed.
	std::ostringstream sink;
	std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
	~Quiet() { std::cout.rdbuf(old); }
};

// Only cout is silenced, so the failure message on cerr still shows; exiting keeps any case from
// running on an unloaded scene.
std::unique_ptr<ofxFBXScene> loadScene(const std::string& path, ofxFBXSceneSettings settings = {}) {
	Quiet quiet;
	auto scene = std::make_unique<ofxFBXScene>();
	scene->gl = ofxFBXGL::headless();
	if (!scene->load(path, settings)) {
		std::cerr << "cannot load " << path << "\n";
		std::exit(1);
	}
	return scene;
}

ofxFBXScene& dog() {
	// The function-local static loads the file once, on the first call, and every case registered
	// with it shares the scene; main calls this while registering, so loading happens before any
	// timing.
	static std::unique_ptr<ofxFBXScene> scene = loadScene(dataPath("dog7-Texturedsm.fbx"));
	return *scene;
}

ofxFBXScene& cachedDog() {
	// The settings are rebuilt on each call, but only the first call's settings reach the static;
	// this scene is separate from dog()'s.
	ofxFBXSceneSettings s;
	s.cacheAnimations = true;
	static std::unique_ptr<ofxFBXScene> scene = loadScene(dataPath("dog7-Texturedsm.fbx"), s);
	return *scene;
}

// The elapsed-time clock moves one 62 fps frame per frame, so every clock steps every frame.
uint64_t gMicros = 0;
// Adds 34,000 µs; cases that never call it, such as BM_HeadFrame and BM_BlendShapes, run on a
// frozen clock.
void nextFrame() { gMicros += 34000; }

// Allocations since before, divided by iterations: 600 allocations over 300 iterations report 2
// allocs/frame.
void reportAllocations(benchmark::State& state, long long before) {
	state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
	                                                    static_cast<double>(state.iterations()));
}

// range(0) players share one scene, each started at frame i % 16 so they are out of step: 20
// players start at 0 to 15, then 0 to 3.
void BM_DogFrame(benchmark::State& state, ofxFBXScene& scene) {
	std::vector<std::unique_ptr<ofxFBXManager>> players;
	for (int i = 0; i < state.range(0); ++i) {
		players.push_back(std::make_unique<ofxFBXManager>());
		players.back()->setup(&scene);
		players.back()->getCurrentAnimation().setFrame(i % 16);
	}
	auto frame = [&] {
		nextFrame();
		for (auto& p : players) {
			p->update();
			p->lateUpdate();
		}
	};
	frame(); // warm: scratch buffers sized
	// Taken after setup and the warm frame, so neither one's allocations enter the count.
	const long long before = gAllocations.load();
	for (auto _ : state) frame();
	reportAllocations(state, before);
}

void BM_HeadFrame(benchmark::State& state) {
	ofxFBXSceneSettings s;
	s.importMaterials = false;
	s.importAnimations = false;
	auto head = loadScene(dataPath("inGameBase.fbx"), s);
	ofxFBXManager p;
	p.setup(head.get());
	// With animations off, the hand-set jaw is the only pose change between frames.
	p.disableAnimations();
	// When getBone gives null, the loop still times update and lateUpdate, just without a jaw
	// change.
	ofxFBXBone* jaw = p.getBone("Jaw");
	p.update();
	p.lateUpdate();
	const long long before = gAllocations.load();
	float angle = 0;
	for (auto _ : state) {
		p.update();
		// The angle steps through 1, 2, …, 19, 0 and repeats, so the jaw moves every iteration; it
		// is set between update and lateUpdate.
		if (jaw) jaw->setOrientation(ofQuaternion(angle = std::fmod(angle + 1.0f, 20.0f), ofVec3f(1, 0, 0)));
		p.lateUpdate();
	}
	reportAllocations(state, before);
}

// A dog-sized skin: 1,000 points of 4 influences each over 30 clusters, turned and moved.
struct SyntheticSkin {
	// Flattened layout: point i's influences are influences[start[i]] up to influences[start[i +
	// 1]].
	ofxFBXInfluenceTable table;
	// transforms and dqs hold the same 30 cluster poses, one per skinning method.
	std::vector<fbx::AMatrix> transforms;
	std::vector<fbx::DualQuaternion> dqs;
	std::vector<fbx::Vector4> source, out, linear, dual;
	std::vector<int> blendIndices;
	std::vector<double> blendWeights;
	SyntheticSkin() {
		const int points = 1000, clusters = 30;
		for (int c = 0; c < clusters; ++c) {
			fbx::AMatrix m = fbx::AMatrix::rotation(fbx::Quaternion::fromAxisAngle({0.3, 1, 0.2}, 3.0 * c));
			m.setT({0.01 * c, 0.02, -0.01 * c});
			transforms.push_back(m);
			dqs.push_back(fbx::DualQuaternion::fromRotationTranslation(m.getQ(), m.getT()));
		}
		table.start.push_back(0);
		for (int i = 0; i < points; ++i) {
			source.push_back({std::sin(i * 0.1), std::cos(i * 0.07), i * 0.001, 1});
			// Four clusters per point at weight 0.25 each, summing to 1: point 25 uses clusters
			// 25, 2, 9 and 16.
			for (int k = 0; k < 4; ++k) table.influences.push_back({(i + 7 * k) % clusters, 0.25});
			// start opens with 0 and gains the running size after each point, ending with points +
			// 1 entries; point i spans 4i to 4i + 4.
			table.start.push_back(static_cast<int>(table.influences.size()));
			// Point i blends with index 999 - i, at a weight cycling 0.0 to 0.9.
			blendIndices.push_back(points - 1 - i);
			blendWeights.push_back((i % 10) / 10.0);
		}
		// The output buffers take the source's size, since the kernels write through data()
		// without resizing.
		out = linear = dual = source;
	}
};

void BM_SkinLinear(benchmark::State& state) {
	SyntheticSkin s;
	for (auto _ : state) {
		ofxFBXLinearSkin(fbx::LinkMode::Normalize, s.table, s.transforms.data(), s.source.data(), s.out.data());
		benchmark::DoNotOptimize(s.out.data());
	}
}

void BM_SkinDualQuaternion(benchmark::State& state) {
	SyntheticSkin s;
	for (auto _ : state) {
		ofxFBXDualQuaternionSkin(fbx::LinkMode::Normalize, s.table, s.dqs.data(), s.source.data(), s.out.data());
		benchmark::DoNotOptimize(s.out.data());
	}
}

void BM_SkinBlend(benchmark::State& state) {
	SyntheticSkin s;
	for (auto _ : state) {
		ofxFBXLinearSkin(fbx::LinkMode::Normalize, s.table, s.transforms.data(), s.source.data(), s.linear.data());
		ofxFBXDualQuaternionSkin(fbx::LinkMode::Normalize, s.table, s.dqs.data(), s.source.data(), s.dual.data());
		// The blend reads both kernels' outputs, so this case times all three passes.
		ofxFBXBlendSkin(s.blendIndices, s.blendWeights, s.linear.data(), s.dual.data(), s.out.data(), s.out.size());
		benchmark::DoNotOptimize(s.out.data());
	}
}

void BM_SkinAdditive(benchmark::State& state) {
	SyntheticSkin s;
	for (auto _ : state) {
		// The same kernel as BM_SkinLinear with Additive in place of Normalize.
		ofxFBXLinearSkin(fbx::LinkMode::Additive, s.table, s.transforms.data(), s.source.data(), s.out.data());
		benchmark::DoNotOptimize(s.out.data());
	}
}

// The blend-shape fixture's player: one channel under a skin, weight changing every frame.
void BM_BlendShapes(benchmark::State& state) {
	auto scene = loadScene(std::string(KELVORY_TEST_DATA_DIR) + "/fbx_player/shapes_corners.fbx");
	ofxFBXManager p;
	p.setup(scene.get());
	// Stopping playback leaves setFrame as the only driver; frames cycle 0 to 23.
	p.getCurrentAnimation().bPlaying = false;
	// Stays in scope through the timed loop; loadScene's own Quiet has already restored cout by
	// this point.
	Quiet quiet; // a line per channel per update
	int frame = 0;
	for (auto _ : state) {
		p.getCurrentAnimation().setFrame(frame++ % 24);
		p.update();
		p.lateUpdate();
	}
}

void BM_PlayerSetup(benchmark::State& state) {
	ofxFBXScene& scene = dog();
	for (auto _ : state) {
		// The player is built and destroyed each iteration, so its teardown is timed too.
		ofxFBXManager p;
		p.setup(&scene);
		benchmark::DoNotOptimize(p.getMeshes().data());
	}
}

// Posing only: bones from the cache against bones evaluated from the curves.
void BM_DogPose(benchmark::State& state, ofxFBXScene& scene) {
	ofxFBXManager p;
	p.setup(&scene);
	for (auto _ : state) {
		nextFrame();
		// No lateUpdate here, unlike BM_DogFrame.
		p.update();
	}
}

} // namespace

int main(int argc, char** argv) {
	// --once is taken out so the library never sees it; argv[0] is kept as the program name.
	bool once = false;
	std::vector<char*> args;
	for (int i = 0; i < argc; ++i) {
		if (std::strcmp(argv[i], "--once") == 0)
			once = true;
		else
			args.push_back(argv[i]);
	}
	int count = static_cast<int>(args.size());
	// Set before registration, since dog() and cachedDog() load their scenes while the cases are
	// being registered.
	ofSetElapsedTimeSource([] { return gMicros; });

	std::vector<benchmark::internal::Benchmark*> all;
	for (int n : {1, 20, 60})
		all.push_back(benchmark::RegisterBenchmark("BM_DogFrame", BM_DogFrame, std::ref(dog()))
		                      ->Arg(n)
		                      ->Unit(benchmark::kMillisecond));
	all.push_back(benchmark::RegisterBenchmark("BM_DogFrameCached", BM_DogFrame, std::ref(cachedDog()))
	                      ->Arg(60)
	                      ->Unit(benchmark::kMillisecond));
	all.push_back(benchmark::RegisterBenchmark("BM_HeadFrame", BM_HeadFrame)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_SkinLinear", BM_SkinLinear)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_SkinDualQuaternion", BM_SkinDualQuaternion)
	                      ->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_SkinBlend", BM_SkinBlend)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_SkinAdditive", BM_SkinAdditive)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_BlendShapes", BM_BlendShapes)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_PlayerSetup", BM_PlayerSetup)->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_DogPoseEvaluated", BM_DogPose, std::ref(dog()))
	                      ->Unit(benchmark::kMicrosecond));
	all.push_back(benchmark::RegisterBenchmark("BM_DogPoseCached", BM_DogPose, std::ref(cachedDog()))
	                      ->Unit(benchmark::kMicrosecond));
	// A fixed count of one overrides the library's own choice of iterations.
	if (once)
		for (auto* b : all) b->Iterations(1);

	// Initialize parses the remaining flags and may shrink count and args.
	benchmark::Initialize(&count, args.data());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
