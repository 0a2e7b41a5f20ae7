// Per-frame costs of the dog scene at full load.
//
// BM_FlockPass60: the pairwise flocking pass alone over 60 dogs.
// BM_FlockStep60: the flock's whole update at 60 dogs: steering, flocking, pull, noise and every
// dog's running step with its animation, skinning and ground queries.
// BM_SceneUpdate60: as BM_SceneFrame60 without the canvas, so without its paint pass and draw.
// BM_SceneFrame60: the application's frame as the dog scene sees it, with 60 dogs, a strong low
// beat (a new dog with its beam, 200 sparks and 20 spheres) and a lyric word every second: the
// physics step plus the scene's update is "update"; the scene's draw is "draw" (CPU time to issue
// it; the tiny window keeps the software rasteriser's pixel work out of it), and "frame_wall" the
// wall time of both until a glFinish, so the canvas paint's GL work is in it. Counters give the
// median and 95th percentile in microseconds, and the ray tests and ground queries per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BenchGLWindow.h"
#include "BenchStats.h"
#include "BeatDetection.h"
#include "CameraManager.h"
#include "DogScene.h"
#include "SongEvent.h"
#include "TerrainManager.h"
#include "ofAppFrameState.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"
#include "ofxControlPanel.h"

namespace {

constexpr float kDt = 1 / 60.0f;
constexpr int kWindowW = 70;
constexpr int kWindowH = 43;

double cpuMicros() {
	timespec ts{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double percentile(const std::vector<double>& v, double p) { return BenchStats::nearestPercentile(v, p); }

void report(benchmark::State& state, const std::string& name, const std::vector<double>& micros) {
	state.counters[name + "_p50_us"] = percentile(micros, 0.5);
	state.counters[name + "_p95_us"] = percentile(micros, 0.95);
}

// The shared window, with textures made as the program makes them (no ARB rectangles).
struct GLWindow : BenchGLWindow {
	GLWindow() : BenchGLWindow(kWindowW, kWindowH, "dog scene bench") {
		if (ok()) ofDisableArbTex();
	}
};

// The scene as the program sets it up, with the shipped tuning, filled with 60 dogs. Without the
// canvas the scene skips its paint pass (a multisample resolve that a software rasteriser does on
// the CPU, where a GPU blits it).
struct LoadedScene {
	explicit LoadedScene(bool withCanvas = true) {
		ofSeedRandom(42);
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::deltaTime = kDt;
		world = AppPhysicsWorld::create();
		CameraManager& rig = CameraManager::__instance;
		rig.setup();
		rig.defaults();
		detector.setup(BeatDetection::Mode::AlbumTrack);
		scene = std::make_unique<DogScene>();
		scene->setup(world);
		scene->setupParams();
		scene->setBeatDetection(&detector);
		panel.setup("Dogs Settings", 0, 0, 320, 600, true, false);
		scene->setupGui(&panel);
		panel.loadSettings("settings.xml");
		panel.hide();
		scene->activate();
		if (!withCanvas) *TerrainManager::__instance.getFbo() = ofFbo();
		for (int i = 0; i < DogManager::MAX_DOGS; ++i) {
			scene->keyPressed(' ');
			frame();
		}
	}
	~LoadedScene() {
		scene.reset();
		TerrainManager::__instance.exit();
		world.reset();
		ofSetElapsedTimeSource({});
	}
	void frame() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		++frameNum;
		if (frameNum % 60 == 0) {
			for (auto& band : detector.bins) band->pulse = 1;
			scene->beatEvent(BeatCode::LowBand, detector.bins[0].get());
			SongEvent word;
			word.type = SongEventType::Lyric;
			word.label = word.text = frameNum % 120 ? "ember" : "glow";
			scene->songEvent(word);
		}
		for (auto& band : detector.bins) band->pulse *= 1 - 1.2f * kDt;
		world->update(kDt, 6);
		scene->update(kDt);
		CameraManager::__instance.update(kDt);
	}
	void draw() {
		ofGLBeginFrame();
		scene->draw();
		ofGLEndFrame();
	}

	uint64_t micros = 10'000'000;
	int frameNum = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	BeatDetection detector;
	ofxControlPanel panel;
	std::unique_ptr<DogScene> scene;
};

void BM_FlockPass60(benchmark::State& state) {
	GLWindow window;
	if (!window.ok()) {
		state.SkipWithError("no GL window");
		return;
	}
	LoadedScene load(false);
	DogManager& flock = load.scene->dogManager;
	for (auto _ : state) {
		for (auto& dog : flock.dogs) dog->flockForce.set(0, 0, 0);
		flock.flock();
		benchmark::ClobberMemory();
	}
	state.counters["dogs"] = flock.getNumDogs();
}

void BM_FlockStep60(benchmark::State& state) {
	GLWindow window;
	if (!window.ok()) {
		state.SkipWithError("no GL window");
		return;
	}
	LoadedScene load(false);
	DogManager& flock = load.scene->dogManager;
	std::vector<double> samples;
	for (auto _ : state) {
		load.micros += static_cast<uint64_t>(kDt * 1e6);
		if (flock.getNumDogs() < DogManager::MAX_DOGS) flock.addDog();
		const double t0 = cpuMicros();
		flock.update(kDt);
		samples.push_back(cpuMicros() - t0);
	}
	report(state, "step", samples);
	state.counters["dogs"] = flock.getNumDogs();
}

void sceneFrames(benchmark::State& state, bool withCanvas) {
	GLWindow window;
	if (!window.ok()) {
		state.SkipWithError("no GL window");
		return;
	}
	LoadedScene load(withCanvas);
	TerrainManager& terrain = TerrainManager::__instance;
	std::vector<double> update, draw, wall, rays, queries, dogs;
	for (auto _ : state) {
		const long rays0 = load.world->rayTestCount;
		const long queries0 = terrain.groundQueryCount;
		const auto started = std::chrono::steady_clock::now();
		const double t0 = cpuMicros();
		load.frame();
		const double t1 = cpuMicros();
		if (withCanvas) load.draw();
		const double t2 = cpuMicros();
		glFinish();
		wall.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
		update.push_back(t1 - t0);
		draw.push_back(t2 - t1);
		rays.push_back(static_cast<double>(load.world->rayTestCount - rays0));
		queries.push_back(static_cast<double>(terrain.groundQueryCount - queries0));
		dogs.push_back(load.scene->dogManager.getNumDogs());
	}
	report(state, "update", update);
	if (withCanvas) report(state, "draw_cpu", draw);
	report(state, "frame_wall", wall);
	state.counters["rays_per_frame_p50"] = percentile(rays, 0.5);
	state.counters["rays_per_frame_max"] = percentile(rays, 1);
	state.counters["ground_queries_per_frame_p50"] = percentile(queries, 0.5);
	state.counters["ground_queries_per_frame_max"] = percentile(queries, 1);
	state.counters["dogs_min"] = percentile(dogs, 0);
	state.counters["sparks"] = static_cast<double>(load.scene->sparkEmitter.sparks.size());
}

// Physics, flock, skinning, effects and terrain: the whole update but the canvas paint.
void BM_SceneUpdate60(benchmark::State& state) { sceneFrames(state, false); }
// The program's frame: the update with the canvas paint, then the draw.
void BM_SceneFrame60(benchmark::State& state) { sceneFrames(state, true); }

} // namespace

BENCHMARK(BM_FlockPass60)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlockStep60)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdate60)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrame60)->Iterations(60)->Unit(benchmark::kMicrosecond);
