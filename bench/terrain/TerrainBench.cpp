// Per-frame costs of the terrain as the dog scene drives it.
//
// Each iteration is one frame. Besides Google Benchmark's own statistics, every run reports the
// median and the 95th percentile of its single frames as the counters p50_us and p95_us.
//
// BM_TerrainFrame: the flock walks at 7 units/s; addTiles and update per frame (rows, trimming,
//   physics chunks every few rows, the draw mesh rebuilt).
// BM_GroundQueries/<dogs>: the queries of one frame on a full terrain: the camera rig's five, the
//   flock's, two per dog (its ground and its footprint's canvas pixel) and ten sparks.
// BM_CanvasPass/<limit>: one frame of painting on the GL canvas (a few footprints, then the mask)
//   and the resolve the draw needs, finished on the GPU; 0 = the 2048 x 4096 canvas, 2048 = the
//   fallback. Needs a display. BM_CanvasPaintAndResolveOnly leaves the mask out and
//   BM_CanvasPassPlainMask draws it as nine canvas-sized textured copies, for comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchGLWindow.h"
#include "BenchStats.h"
#include "TerrainManager.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

constexpr float kDt = 1 / 60.0f;
constexpr float kSpeed = 7.0f;

double percentile(const std::vector<double>& samples, double p) { return BenchStats::nearestPercentile(samples, p); }

double p95(const std::vector<double>& v) { return percentile(v, 0.95); }

void report(benchmark::State& state, const std::vector<double>& frameMicros) {
	state.counters["p50_us"] = percentile(frameMicros, 0.5);
	state.counters["p95_us"] = percentile(frameMicros, 0.95);
}

using Clock = std::chrono::steady_clock;
double microsSince(Clock::time_point start) {
	return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Walk {
	uint64_t micros = 0;
	float z = 20;
	ofVec3f step() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		z += kSpeed * kDt;
		float t = micros / 1e6f;
		return ofVec3f(std::sin(t * 0.4f) * 4, 0, z);
	}
};

struct Setup {
	Setup() {
		ofSetElapsedTimeSource([this] { return walk.micros; });
		world = std::make_shared<ofxBulletWorldRigid>();
		world->setup();
		terrain.setupParams();
		terrain.setup(world, 2, 2);
		// Warm up to the steady size: the first call fills the whole depth.
		for (int i = 0; i < 120; ++i) frame();
	}
	~Setup() {
		terrain.exit();
		ofSetElapsedTimeSource({});
	}
	ofVec3f frame() {
		ofVec3f flock = walk.step();
		terrain.addTiles(flock, 0.7f);
		terrain.update(kDt);
		return flock;
	}
	Walk walk;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager terrain;
};

void BM_TerrainFrame(benchmark::State& state) {
	Setup s;
	std::vector<double> frames;
	for (auto _ : state) {
		auto start = Clock::now();
		s.frame();
		frames.push_back(microsSince(start));
	}
	state.counters["tiles"] = static_cast<double>(s.terrain.tiles.size());
	report(state, frames);
}

float queryFrame(const TerrainManager& terrain, ofVec3f flock, int dogs) {
	float sum = 0;
	for (int i = 0; i < 5; ++i) sum += terrain.getPointOnPlane(ofVec3f(flock.x, 0, flock.z - 2 * i)).y;
	sum += terrain.getPointOnPlane(flock).y;
	for (int d = 0; d < dogs; ++d) {
		ofVec3f dog = flock + ofVec3f((d % 7 - 3) * 1.7f, 0, (d / 7 - 1) * 2.3f);
		ofVec3f point, normal;
		ofVec2f tcoord;
		terrain.getPointOnPlane(dog, point, normal, tcoord);
		sum += point.y + terrain.getFboTCoordFromWorldPos(dog + ofVec3f(0.3f, 0, 0)).x;
	}
	for (int k = 0; k < 10; ++k) sum += terrain.getFboTCoordFromWorldPos(flock + ofVec3f(k - 5.0f, 0, k * 0.7f)).y;
	return sum;
}

void BM_GroundQueries(benchmark::State& state) {
	Setup s;
	ofVec3f flock = s.frame();
	const int dogs = static_cast<int>(state.range(0));
	std::vector<double> frames;
	for (auto _ : state) {
		auto start = Clock::now();
		benchmark::DoNotOptimize(queryFrame(s.terrain, flock, dogs));
		frames.push_back(microsSince(start));
	}
	report(state, frames);
}

// Painting and the resolve, with the mask left out when bMask is false: the floor the canvas's
// size and samples set.
enum class Mask { None, Terrain, Plain };

// The mask drawn the plain way, nine canvas-sized textured copies: what the terrain's
// scissored clears and window replace.
void drawPlainMask(TerrainManager& terrain, ofVec3f flock) {
	ofVec2f p = terrain.getFboTCoordFromWorldPos(flock);
	float W = static_cast<float>(terrain.getCanvasWidth());
	float H = static_cast<float>(terrain.getCanvasHeight());
	ofSetColor(0, 0, 0, 255);
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) terrain.maskTexture.draw(p.x + o[0], p.y + o[1], W, H);
}

void canvasPass(benchmark::State& state, Mask mask) {
	BenchGLWindow gl(320, 200, "terrain bench");
	if (!gl.ok()) {
		state.SkipWithError("no display");
		return;
	}
	ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
	std::vector<double> frames;
	{
		TerrainManager::__instance.setCanvasSizeLimit(static_cast<int>(state.range(0)));
		Setup s;
		s.terrain.setCanvasSizeLimit(static_cast<int>(state.range(0)));
		s.terrain.setup(s.world, 2, 2);
		for (int i = 0; i < 10; ++i) s.frame();
		ofFbo* canvas = s.terrain.getFbo();
		for (auto _ : state) {
			ofVec3f flock = s.frame();
			auto start = Clock::now();
			canvas->begin(true);
			if (mask == Mask::Terrain) s.terrain.beginPaintForPosition(flock);
			ofSetColor(170, 90, 30);
			for (int dog = 0; dog < 8; ++dog) {
				ofVec2f p = s.terrain.getFboTCoordFromWorldPos(flock + ofVec3f(dog - 4.0f, 0, 0));
				ofEllipse(p.x, p.y, 10, 16);
			}
			if (mask == Mask::Terrain) s.terrain.drawMaskForPosition(flock);
			if (mask == Mask::Plain) drawPlainMask(s.terrain, flock);
			canvas->end();
			s.terrain.getGroundTexture(); // the resolve that drawing the ground needs
			glFinish();
			frames.push_back(microsSince(start));
		}
		state.counters["canvas_h"] = canvas->getHeight();
	}
	report(state, frames);
}

void BM_CanvasPass(benchmark::State& state) { canvasPass(state, Mask::Terrain); }

void BM_CanvasPaintAndResolveOnly(benchmark::State& state) { canvasPass(state, Mask::None); }

void BM_CanvasPassPlainMask(benchmark::State& state) { canvasPass(state, Mask::Plain); }

BENCHMARK(BM_TerrainFrame)
        ->Iterations(600)
        ->Repetitions(3)
        ->ComputeStatistics("p95", p95)
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundQueries)->Arg(5)->Arg(20)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasPass)->Arg(0)->Arg(2048)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPaintAndResolveOnly)->Arg(0)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPassPlainMask)->Arg(0)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
