// Per-frame costs of the dog scene's effects at full load.
//
// The world holds the terrain's physics chunks, 60 kinematic capsules (the dogs), 200 word boxes
// and 60 spark spheres; 4000 line sparks fly over them, each with its upward ray test, and three
// lightning beams live. Each iteration is one frame: the physics step and the top-up of sparks
// and beams are outside the timing. Counters give the median and 95th percentile, in
// microseconds, of the updates (sparks, beams, words), the paint pass into the terrain's canvas
// (beams' scorches and sparks) and the draw in the camera as CPU time to issue them, their sum,
// and the paint and the draw until the GL finished them.
//
// BM_EffectsUpdate: updates only, no display needed.
// BM_EffectsFrame: updates, paint pass and draw on a hidden GL window (run under with-xvfb).
// BM_WordsAtOnce/N: one frame in which N lyric words arrive at one place (a timeline with N events
// at one time): the N words, the physics step of a slow frame (0.1 s, 6 sub-steps) and the words'
// update, with the growth of resident memory over that frame.
// BM_LongWord/N: one word of N rectangles, built whole (or as far as the world has room), in the
// program's world over the terrain: the frame that adds it (addWord, then the physics step of a
// frame and the words' update, which keeps the newest 200 boxes) and the slowest of the 60 frames
// after it, in milliseconds, with the boxes the word built.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BenchGLWindow.h"
#include "BenchStats.h"
#include "BeatDetection.h"
#include "CameraManager.h"
#include "LightningManager.h"
#include "SparkEmitter.h"
#include "TerrainManager.h"
#include "WordSmith.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletWorldRigid.h"

namespace {

constexpr float kDt = 1 / 60.0f;
const ofVec3f kFlock(0, 0, 20);

using Clock = std::chrono::steady_clock;
double microsSince(Clock::time_point start) {
	return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void report(benchmark::State& state, const std::string& name, const std::vector<double>& micros) {
	state.counters[name + "_p50_us"] = BenchStats::nearestPercentile(micros, 0.5);
	state.counters[name + "_p95_us"] = BenchStats::nearestPercentile(micros, 0.95);
}

// The program's world with a little terrain under the flock, seen from behind it as the rig sees it.
std::shared_ptr<ofxBulletWorldRigid> worldWithTerrain() {
	ofSeedRandom(42);
	ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
	auto world = AppPhysicsWorld::create();
	TerrainManager& terrain = TerrainManager::__instance;
	terrain.setupParams();
	terrain.setup(world, 2, 2);
	terrain.addTiles(kFlock, 0.7f);
	terrain.update(kDt);
	ofCamera& cam = *CameraManager::__instance.getCamera();
	cam.setPosition(kFlock + ofVec3f(0, 12, -25));
	cam.lookAt(kFlock + ofVec3f(0, 0, 10));
	return world;
}

// A tiny window: the draw's vertices are processed as in the program, but a software rasteriser
// (the test machines have no GPU) spends next to nothing on its pixels. The canvas keeps its size.
constexpr int kWindowW = 70;
constexpr int kWindowH = 43;

struct FullLoad {
	FullLoad() {
		ofSetElapsedTimeSource([this] { return micros; });
		world = worldWithTerrain();

		for (int i = 0; i < 60; ++i) {
			ofVec3f at = kFlock + ofVec3f((i % 10 - 4.5f) * 2.2f, 0, (i / 10) * 2.5f);
			at = terrain.getPointOnPlane(at) + ofVec3f(0, 0.9f, 0);
			auto capsule = std::make_shared<ofxBulletCapsule>();
			capsule->create(world->world, at, 1, 0.4f, 0.8f);
			capsule->add();
			capsule->enableKinematic();
			capsules.push_back(capsule);
		}

		words.setup(world);
		words.load("words.svg");
		for (int i = 0; words.boxes.size() < static_cast<size_t>(WordSmith::kMaxBoxes); ++i) {
			ofVec3f at = kFlock + ofVec3f((i % 3 - 1) * 12.0f, 0, 4 + (i / 3) * 5.0f);
			words.addWord(i % 2 ? "ember" : "spark", "word", terrain.getPointOnPlane(at) + ofVec3f(0, 1, 0), 0.018f);
		}
		words.update(kDt);

		for (int i = 0; i < 3; ++i) {
			auto bin = std::make_shared<BinRect>();
			bin->pulse = 0.5f;
			detector.bins.push_back(bin);
		}
		emitter.setup(world);
		emitter.setBeatDetection(&detector);
		emitter.setLargeColors(ofColor(255, 140, 40), ofColor(255, 255, 255));
		emitter.addLargeSparks(60, kFlock + ofVec3f(0, 0.2f, 0), ofVec3f(0, 1, 0), 45);
		// Let the boxes settle and the first bursts spread.
		for (int i = 0; i < 120; ++i) {
			topUp();
			step();
			emitter.update(kDt);
			lightning.update(kDt);
			words.update(kDt);
		}
	}
	~FullLoad() {
		emitter.spheres.clear();
		words.boxes.clear();
		capsules.clear();
		terrain.exit();
		ofSetElapsedTimeSource({});
	}

	// New sparks in bursts around the flock, spheres and beams back to full.
	void topUp() {
		while (emitter.sparks.size() < static_cast<size_t>(emitter.maxSparks)) {
			const int missing = emitter.maxSparks - static_cast<int>(emitter.sparks.size());
			ofVec3f at = kFlock + ofVec3f(ofRandom(-12, 12), 0, ofRandom(-4, 20));
			emitter.addInCircle(std::min(200, missing), terrain.getPointOnPlane(at), ofVec3f(0, 1, 0), 1);
		}
		if (emitter.spheres.size() < 60) {
			emitter.addLargeSparks(20, kFlock + ofVec3f(ofRandom(-8, 8), 0.2f, ofRandom(0, 15)), ofVec3f(0, 1, 0), 45);
		}
		while (lightning.strikes.size() < 3) {
			lightning.add(terrain.getPointOnPlane(kFlock + ofVec3f(ofRandom(-8, 8), 0, ofRandom(0, 15))),
			              ofColor(255, 140, 40));
		}
	}
	void step() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		world->update(kDt, 6);
	}
	double updateAll() {
		auto start = Clock::now();
		emitter.update(kDt);
		lightning.update(kDt);
		words.update(kDt);
		return microsSince(start);
	}
	// The CPU time to issue the calls, and the time until the GL has finished them.
	struct GLTimes {
		double submit;
		double finished;
	};
	GLTimes paintAll() {
		glFinish();
		auto start = Clock::now();
		ofFbo* canvas = terrain.getFbo();
		canvas->begin(true);
		lightning.drawIntoTerrain(canvas->getWidth(), canvas->getHeight());
		emitter.drawIntoTerrain(canvas->getWidth(), canvas->getHeight());
		canvas->end();
		const double submit = microsSince(start);
		glFinish();
		return {submit, microsSince(start)};
	}
	GLTimes drawAll() {
		glFinish();
		auto start = Clock::now();
		ofBackground(0);
		ofGLBeginFrame();
		CameraManager::__instance.getCamera()->begin();
		ofEnableDepthTest();
		words.draw();
		emitter.draw();
		lightning.draw();
		ofDisableDepthTest();
		CameraManager::__instance.getCamera()->end();
		ofGLEndFrame();
		const double submit = microsSince(start);
		glFinish();
		return {submit, microsSince(start)};
	}

	uint64_t micros = 2'000'000;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager& terrain = TerrainManager::__instance;
	std::vector<std::shared_ptr<ofxBulletCapsule>> capsules;
	BeatDetection detector;
	SparkEmitter emitter;
	LightningManager lightning;
	WordSmith words;
};

void BM_EffectsUpdate(benchmark::State& state) {
	std::vector<double> updates;
	{
		FullLoad load;
		for (auto _ : state) {
			load.topUp();
			load.step();
			updates.push_back(load.updateAll());
		}
		state.counters["sparks"] = static_cast<double>(load.emitter.sparks.size());
		state.counters["spheres"] = static_cast<double>(load.emitter.spheres.size());
		state.counters["boxes"] = static_cast<double>(load.words.boxes.size());
	}
	report(state, "update", updates);
}

void BM_EffectsFrame(benchmark::State& state) {
	BenchGLWindow gl(kWindowW, kWindowH, "dog effects bench");
	if (!gl.ok()) {
		state.SkipWithError("no display");
		return;
	}
	std::vector<double> updates, paints, draws, totals, paintsGL, drawsGL;
	{
		FullLoad load;
		for (auto _ : state) {
			load.topUp();
			load.step();
			const double u = load.updateAll();
			const FullLoad::GLTimes p = load.paintAll();
			const FullLoad::GLTimes d = load.drawAll();
			updates.push_back(u);
			paints.push_back(p.submit);
			draws.push_back(d.submit);
			totals.push_back(u + p.submit + d.submit);
			paintsGL.push_back(p.finished);
			drawsGL.push_back(d.finished);
		}
	}
	// CPU time of the effects: updates and issuing the GL calls.
	report(state, "update", updates);
	report(state, "paint", paints);
	report(state, "draw", draws);
	report(state, "total", totals);
	// Until the GL finished: with a software rasteriser this is its drawing, not ours.
	report(state, "paint_gl", paintsGL);
	report(state, "draw_gl", drawsGL);
}

double residentMiB() {
	std::ifstream statm("/proc/self/statm");
	long pages = 0, resident = 0;
	statm >> pages >> resident;
	return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

void BM_WordsAtOnce(benchmark::State& state) {
	const int count = static_cast<int>(state.range(0));
	auto world = worldWithTerrain();
	TerrainManager& terrain = TerrainManager::__instance;
	WordSmith words;
	words.setup(world);
	words.load("words.svg");
	const ofVec3f at = terrain.getPointOnPlane(kFlock + ofVec3f(0, 0, 10)) + ofVec3f(0, 1, 0);
	std::vector<double> frames, grown;
	for (auto _ : state) {
		const double before = residentMiB();
		const auto start = Clock::now();
		for (int i = 0; i < count; ++i) words.addWord("ember", "ember", at, 0.018f);
		world->update(0.1f, 6);
		words.update(0.1f);
		frames.push_back(microsSince(start) / 1000);
		grown.push_back(residentMiB() - before);
	}
	state.counters["frame_ms"] = BenchStats::nearestPercentile(frames, 1.0);
	state.counters["rss_growth_MiB"] = BenchStats::nearestPercentile(grown, 1.0);
	state.counters["boxes"] = static_cast<double>(words.boxes.size());
	words.boxes.clear();
	terrain.exit();
}

void BM_LongWord(benchmark::State& state) {
	const int count = static_cast<int>(state.range(0));
	// The word's rectangles 8 x 8 on a grid of 10, 130 to a row, like a long line of lettering.
	const std::string svg = "/tmp/kelvory_long_word_" + std::to_string(::getpid()) + ".svg";
	{
		std::ofstream out(svg);
		out << "<svg><g id=\"long\">";
		for (int i = 0; i < count; ++i) {
			out << "<rect x=\"" << i % 130 * 10 << "\" y=\"" << i / 130 * 10 << "\" width=\"8\" height=\"8\"/>";
		}
		out << "</g></svg>";
	}
	auto world = worldWithTerrain();
	TerrainManager& terrain = TerrainManager::__instance;
	WordSmith words;
	words.setup(world);
	words.load(svg);
	std::remove(svg.c_str());
	const ofVec3f at = terrain.getPointOnPlane(kFlock + ofVec3f(0, 0, 10)) + ofVec3f(0, 1, 0);
	std::vector<double> adds, firsts, afters;
	size_t built = 0;
	for (auto _ : state) {
		auto start = Clock::now();
		words.addWord("long", "long", at, 0.018f);
		adds.push_back(microsSince(start) / 1000);
		built = words.boxes.size();
		world->update(kDt, 6);
		words.update(kDt);
		firsts.push_back(microsSince(start) / 1000);
		double slowest = 0;
		for (int i = 0; i < 60; ++i) {
			start = Clock::now();
			world->update(kDt, 6);
			words.update(kDt);
			slowest = std::max(slowest, microsSince(start) / 1000);
		}
		afters.push_back(slowest);
		words.boxes.clear();
	}
	state.counters["add_ms"] = BenchStats::nearestPercentile(adds, 1.0);
	state.counters["frame_ms"] = BenchStats::nearestPercentile(firsts, 1.0);
	state.counters["next_60_max_ms"] = BenchStats::nearestPercentile(afters, 1.0);
	state.counters["boxes"] = static_cast<double>(built);
	terrain.exit();
}

BENCHMARK(BM_EffectsUpdate)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WordsAtOnce)->Arg(100)->Arg(200)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongWord)->Arg(250)->Arg(17000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
