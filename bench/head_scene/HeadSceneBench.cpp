// Per-frame cost of the head scene in each phase of the album track, and of its setup. A frame
// is the physics step plus the scene's update and the beats and timeline events that reach it.
// Goal on one core: under 3 ms at the 95th percentile in every phase; setup under 250 ms.
//
// bench_head_scene [frames]   (frames per phase, 600 by default)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BenchGLWindow.h"
#include "BenchStats.h"
#include "BeatDetection.h"
#include "BinRect.h"
#include "HeadSceneStage.h"
#include "CameraManager.h"
#include "HeadScene.h"
#include "SongEvent.h"
#include "ofAppFrameState.h"
#include "ofEvents.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

constexpr float kDt = 1 / 60.0f;

double cpuMs() {
	timespec ts{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void report(const char* name, const std::vector<double>& ms) {
	const BenchStats s = BenchStats::of(ms);
	std::printf("%-32s frames %5zu  mean %6.3f ms  p50 %6.3f ms  p95 %6.3f ms  max %7.3f ms\n", name, ms.size(), s.mean,
	            s.p50, s.p95, s.max);
}

template <typename F>
void quiet(F f) {
	std::streambuf* old = std::cout.rdbuf();
	std::ostringstream sink;
	std::cout.rdbuf(sink.rdbuf());
	f();
	std::cout.rdbuf(old);
}

SongEvent named(const std::string& label, float amount = 0, const std::string& label2 = "") {
	SongEvent e;
	e.type = SongEventType::Named;
	e.label = label;
	e.label2 = label2;
	e.amount = amount;
	return e;
}

// The head scene in its world with a detector of three bands, on a replaceable clock.
struct Rig {
	Rig() {
		ofSeedRandom(19);
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000;
		ofAppFrameState::deltaTime = kDt;
		stage.emplace();
		scene = std::make_unique<HeadScene>();
		const double t0 = cpuMs();
		quiet([this] {
			scene->setup(stage->world);
			scene->setBeatDetection(&stage->detector);
		});
		setupMs = cpuMs() - t0;
	}
	~Rig() {
		quiet([this] {
			scene.reset();
			stage.reset();
		});
		ofSetElapsedTimeSource({});
	}
	void event(const std::string& label, float amount = 0, const std::string& label2 = "") {
		SongEvent e = named(label, amount, label2);
		quiet([&] { scene->songEvent(e); });
	}
	// n timed frames; beats on every sixth frame (the bands in turn) when beating, and each
	// frame's own events from perFrame.
	std::vector<double> run(int n, bool beating, const std::function<void(int)>& perFrame = {}) {
		std::vector<double> ms;
		for (int i = 0; i < n; ++i) {
			micros += static_cast<uint64_t>(kDt * 1e6);
			ofSetFrameNum(++frame);
			const double t0 = cpuMs();
			stage->world->update(kDt, 6);
			if (beating && i % 6 == 0) {
				BinRect& band = *stage->detector.bins[(i / 6) % 3];
				band.pulse = 1;
				scene->beatEvent(bandBeatCode(band.index), &band);
			}
			for (auto& band : stage->detector.bins) band->pulse *= 1 - 1.2f * kDt;
			if (perFrame) quiet([&] { perFrame(i); });
			scene->update(kDt);
			ms.push_back(cpuMs() - t0);
		}
		return ms;
	}
	void enableBones() {
		for (const char* group : {"jaw", "left_eye", "right_eye", "neck"}) {
			event(std::string("bone_enable_") + group, 0.8f, "axis_y");
			event(std::string("bone_enable_") + group, 0.4f, "axis_z");
		}
	}

	uint64_t micros = 120'000'000;
	uint64_t frame = 0;
	double setupMs = 0;
	std::optional<HeadSceneStage> stage;
	std::unique_ptr<HeadScene> scene;
};

} // namespace

int main(int argc, char** argv) {
	const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
	BenchGLWindow window(1400, 868, "head scene bench", true);
	if (!window.ok()) {
		std::fprintf(stderr, "bench_head_scene: no GL context (run under tests/support/with-xvfb)\n");
		return 1;
	}
	std::vector<double> setups;
	{
		Rig rig;
		setups.push_back(rig.setupMs);
		report("idle behind the dog scene", rig.run(frames, false));

		rig.scene->activate();
		rig.enableBones();
		rig.event("head_enable_line_mesh");
		report("active with beats", rig.run(frames, true));

		rig.event("popEye");
		rig.event("popEye");
		ofSetMousePressedState(0, true);
		report("both eyes lasering", rig.run(frames, true));
		ofSetMousePressedState(0, false);

		// The album's four breaks, a quarter of the phase apart, then the flying triangles.
		const float shares[] = {0.1f, 0.2f, 0.3f, 0.4f};
		report("full break-apart", rig.run(frames, true, [&](int i) {
			if (i % (frames / 4) == 0 && i / (frames / 4) < 4) rig.event("break_apart", shares[i / (frames / 4)]);
		}));
		std::printf("    broken off %d / %d triangles\n", rig.scene->head.totalBrokenOffTris,
		            rig.scene->head.getTotalTris());

		rig.event("brain_node_length", 35);
		rig.event("brain_node_activate");
		rig.run(frames, true);
		rig.event("brain_emberlit_activate");
		rig.event("brain_buttons_activate");
		report("grown brain with its word", rig.run(frames, true));
	}
	for (int i = 0; i < 4; ++i) {
		Rig rig;
		setups.push_back(rig.setupMs);
	}
	report("setup (one per replay)", setups);
	return 0;
}
