// Per-frame cost of the head on the shipped model. Goal on one core: the head's update and late
// update under 2 ms at the 95th percentile during the full break.
//
// lasering: both eyes out and firing on every frame a button is held (update + lateUpdate).
// full break: every triangle broken off over 240 frames, an equal share per frame, then the
//   flying triangles alone (breakApart + update + lateUpdate).
//
// bench_head [frames]   (frames of the lasering case, 600 by default)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BenchGLWindow.h"
#include "BenchStats.h"
#include "CameraManager.h"
#include "Head.h"
#include "ofAppFrameState.h"
#include "ofEvents.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

constexpr float kDt = 1 / 60.0f;

void report(const char* name, const std::vector<double>& ms) {
	const BenchStats s = BenchStats::of(ms);
	std::printf("%-34s frames %5zu  mean %6.3f ms  p50 %6.3f ms  p95 %6.3f ms  max %6.3f ms\n", name, ms.size(), s.mean,
	            s.p50, s.p95, s.max);
}

// The head in its world, as the head scene runs it, with a replaceable clock.
struct Rig {
	Rig() {
		ofSeedRandom(18);
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000;
		world = AppPhysicsWorld::create();
		CameraManager::__instance.bTerrainFollow = false;
		CameraManager::__instance.cam.setPosition(0, 10, -60);
		CameraManager::__instance.cam.lookAt(ofVec3f(0, 10, 260));
		head = std::make_unique<Head>();
		quiet([this] {
			head->setup(world);
			head->manager.setPosition(0, -90, 260);
		});
	}
	~Rig() {
		quiet([this] {
			head.reset();
			world.reset();
		});
		ofSetElapsedTimeSource({});
	}
	template <typename F>
	static void quiet(F f) {
		std::streambuf* old = std::cout.rdbuf();
		std::ostringstream sink;
		std::cout.rdbuf(sink.rdbuf());
		f();
		std::cout.rdbuf(old);
	}
	// The application's physics step, untimed.
	void step() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		ofSetFrameNum(++frame);
		world->update(kDt, 6);
	}
	// One timed head frame.
	template <typename F>
	double timed(F before) {
		auto t0 = std::chrono::steady_clock::now();
		before();
		head->update(kDt);
		head->lateUpdate(kDt);
		return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
	}

	uint64_t micros = 5'000'000;
	uint64_t frame = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::unique_ptr<Head> head;
};

} // namespace

int main(int argc, char** argv) {
	int laserFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
	BenchGLWindow window(1400, 868, "head bench", true);
	if (!window.ok()) {
		std::fprintf(stderr, "bench_head: no GL context (run under tests/support/with-xvfb)\n");
		return 1;
	}
	{
		Rig rig;
		for (int i = 0; i < 30; ++i) {
			rig.step();
			rig.timed([] {});
		}
		Rig::quiet([&] {
			rig.head->popOutEye();
			rig.head->popOutEye();
		});
		ofSetMousePressedState(0, true);
		std::vector<double> ms;
		for (int i = 0; i < laserFrames; ++i) {
			rig.step();
			ms.push_back(rig.timed([&] {
				for (auto& eye : rig.head->eyes) eye->laser();
			}));
		}
		ofSetMousePressedState(0, false);
		report("both eyes lasering", ms);
	}
	{
		Rig rig;
		for (int i = 0; i < 30; ++i) {
			rig.step();
			rig.timed([] {});
		}
		int total = rig.head->getTotalTris();
		const int breakFrames = 240;
		int share = (total + breakFrames - 1) / breakFrames;
		std::vector<double> breaking, flying;
		size_t most = 0;
		for (int i = 0; i < breakFrames; ++i) {
			rig.step();
			breaking.push_back(rig.timed([&] { Rig::quiet([&] { rig.head->breakApart(share); }); }));
			most = std::max(most, rig.head->breakParticles.size());
		}
		for (int i = 0; i < breakFrames; ++i) {
			rig.step();
			flying.push_back(rig.timed([] {}));
		}
		std::printf("head triangles %d, broken %d, most in flight %zu\n", total, rig.head->totalBrokenOffTris, most);
		report("full break, 240 frames", breaking);
		report("flying triangles after it", flying);
	}
	return 0;
}
