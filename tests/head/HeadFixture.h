#pragma once
// A head in a physics world under the camera rig, driven frame by frame the way the head scene
// drives it, with a replaceable clock. Opens a GL window (the brain and the eyes need one).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Quietly.h"
#include "AppPhysicsWorld.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "Head.h"
#include "ofAppFrameState.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

using kelvory_test::quietly;

class HeadFixture : public ::testing::Test {
protected:
	void SetUp() override { open(GLTestContext::kWidth, GLTestContext::kHeight); }
	void open(int width, int height) {
		if (!context.open(width, height)) GTEST_SKIP() << "no GL context";
		ofViewport(ofRectangle(0, 0, width, height));
		ofSeedRandom(18);
		useData(std::string(KELVORY_SOURCE_DIR) + "/data/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofResetInputState();
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		world = AppPhysicsWorld::create();
		CameraManager& rig = CameraManager::__instance;
		rig.bTerrainFollow = false;
		// Looking at the middle of the head, which stands on its neck at (0, -90, 260).
		rig.cam.setPosition(0, 10, -60);
		rig.cam.lookAt(ofVec3f(0, 10, 260));
	}
	void TearDown() override {
		quietly([this] {
			head.reset();
			world.reset();
		});
		ofSetElapsedTimeSource({});
		ofResetInputState();
		ofSetFrameNum(0);
	}

	static void useData(const std::string& root) { ofSetDataPathRoot(root); }

	// A data folder holding a head model fixture as "inGameBase.fbx" and the real eye.
	std::string fixtureData(const std::string& model) {
		namespace fs = std::filesystem;
		fs::path dir = fs::path(KELVORY_BINARY_DIR) / "head-test-data" / model;
		fs::create_directories(dir);
		fs::copy_file(fs::path(KELVORY_SOURCE_DIR) / "tests/data/head" / model, dir / "inGameBase.fbx",
		              fs::copy_options::overwrite_existing);
		for (const char* f : {"eye.fbx", "eye.png"})
			fs::copy_file(fs::path(KELVORY_SOURCE_DIR) / "data" / f, dir / f, fs::copy_options::overwrite_existing);
		return dir.string() + "/";
	}

	std::string makeHead() {
		head = std::make_unique<Head>();
		return quietly([this] {
			head->setup(world);
			// Placed in front of the camera, as the scene's activation does.
			head->manager.setPosition(ofVec3f(0, -90, 260));
		});
	}

	// One frame: the application's physics step, then the head's update and late update.
	void frame(float dt = 1 / 60.0f) {
		micros += static_cast<uint64_t>(dt * 1e6);
		ofSetFrameNum(++frameNum);
		world->update(dt, 6);
		head->update(dt);
		head->lateUpdate(dt);
	}
	void frames(int n) {
		quietly([&] {
			for (int i = 0; i < n; ++i) frame();
		});
	}

	int bodies() const { return world->world->getNumCollisionObjects(); }
	int constraints() const { return world->world->getNumConstraints(); }
	ofVec3f toWorld(const ofVec3f& v) const {
		return head->manager.getOrientationQuat() * v + head->manager.getPosition();
	}

	GLTestContext context;
	uint64_t micros = 20'000'000;
	uint64_t frameNum = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::unique_ptr<Head> head;
};
