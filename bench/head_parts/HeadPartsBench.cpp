// Per-frame costs of the head scene's parts at their largest. Goal on one core: the brain's
// update and late update plus the two eyes' tubes under 0.3 ms a frame together.
//
// BM_BrainFrame: the shipped brain with every node grown at node length 35 and swaying, and every
// particle of the song word in flight with its sway (update + lateUpdate).
// BM_EyeTubes: two tubes of 120 points, resolution 8, tapering radii, normals (the eyes' frame).
// BM_HeadPartsFrame: both together, as one frame of the head.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchGLWindow.h"
#include "HeadBrain.h"
#include "ofAppFrameState.h"
#include "ofGLRenderer.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofx3dGeometry.h"

namespace {

constexpr float kDt = 1 / 60.0f;

struct Clock {
	uint64_t micros = 1'000'000;
	void tick() { micros += static_cast<uint64_t>(kDt * 1e6); }
};

// The brain as it is late in the song: grown, swaying, the word mid-flight.
struct GrownBrain {
	explicit GrownBrain(Clock& clock) {
		ofSeedRandom(7);
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([&clock] { return clock.micros; });
		brain.setup(nullptr);
		brain.node.setScale(100);
		brain.node.setPosition(0, 120, -20);
		brain.nodeLengthTarget = 35;
		brain.nodeLength = 35;
		brain.activate();
		brain.activateEmberlit();
		for (HeadBrainParticle& p : brain.nodes) {
			p.startTime = 0;
			p.grow = 0.9f;
		}
		for (HeadBrainEmberlitParticle& w : brain.wordParticles) {
			w.startTime = 0;
			w.progress = 0.3f;
		}
		brain.wordTime = 0.7f;
	}
	HeadBrain brain;
};

// The eyes' curve, resampled as they do it, tapering towards the eye.
struct EyeCurve {
	EyeCurve() {
		for (int i = 0; i < 120; ++i) {
			const float t = i / 119.f;
			points.emplace_back(40 * t, 15 * std::sin(t * 5), 60 * t * t);
			radii.push_back(ofLerp(4, 0.5f, t));
		}
	}
	std::vector<ofVec3f> points;
	std::vector<float> radii;
};

void BM_BrainFrame(benchmark::State& state) {
	BenchGLWindow gl(64, 64, "head parts bench");
	if (!gl.ok()) {
		state.SkipWithError("no GL context");
		return;
	}
	Clock clock;
	GrownBrain grown(clock);
	HeadBrain& brain = grown.brain;
	for (auto _ : state) {
		clock.tick();
		brain.update(kDt);
		brain.lateUpdate(kDt);
		benchmark::DoNotOptimize(brain.nodes.data());
		benchmark::DoNotOptimize(brain.wordMesh.getVertices().data());
	}
	state.counters["nodes"] = brain.numNodes;
	state.counters["word_particles"] = static_cast<double>(brain.wordParticles.size());
	ofSetElapsedTimeSource({});
}
BENCHMARK(BM_BrainFrame)->Unit(benchmark::kMicrosecond);

void BM_EyeTubes(benchmark::State& state) {
	EyeCurve curve;
	for (auto _ : state) {
		for (int eye = 0; eye < 2; ++eye) {
			ofMesh m = ofx3dGeometry::tube(curve.points, 8, curve.radii, ofVec3f(0, 0, 1), true);
			benchmark::DoNotOptimize(m.getVertices().data());
		}
	}
}
BENCHMARK(BM_EyeTubes)->Unit(benchmark::kMicrosecond);

void BM_HeadPartsFrame(benchmark::State& state) {
	BenchGLWindow gl(64, 64, "head parts bench");
	if (!gl.ok()) {
		state.SkipWithError("no GL context");
		return;
	}
	Clock clock;
	GrownBrain grown(clock);
	HeadBrain& brain = grown.brain;
	EyeCurve curve;
	for (auto _ : state) {
		clock.tick();
		brain.update(kDt);
		brain.lateUpdate(kDt);
		for (int eye = 0; eye < 2; ++eye) {
			ofMesh m = ofx3dGeometry::tube(curve.points, 8, curve.radii, ofVec3f(0, 0, 1), true);
			benchmark::DoNotOptimize(m.getVertices().data());
		}
	}
	state.counters["goal_us"] = 300;
	ofSetElapsedTimeSource({});
}
BENCHMARK(BM_HeadPartsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
