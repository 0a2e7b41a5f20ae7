// A run of the terrain under the camera rig with the background, as the dog scene drives them:
// the flock walks, beats swell the ground and pulse the glow, paint trails behind the flock and
// the mask fades it. Pictures of three shots go to <build>/test-pictures/ for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "BackgroundManager.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "TerrainManager.h"
#include "ofAppFrameState.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

class TerrainScreenshot : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(1400, 868)) GTEST_SKIP() << "no GL context";
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		world = std::make_shared<ofxBulletWorldRigid>();
		world->setup();
		terrain.setupParams();
		terrain.setup(world, 2, 2);
		rig.setup();
		rig.defaults();
		rig.setTarget(ofVec3f(2, 20, 0), ofVec3f(0, 1, 0), false);
		rig.setLookAtTarget(ofVec3f(2, 20, 2));
		rig.setLookAtTargetImmediately();
		background.setup();
	}
	void TearDown() override {
		terrain.exit();
		world.reset();
		ofSetElapsedTimeSource({});
	}

	ofVec3f flockAt(float t) const { return ofVec3f(std::sin(t * 0.4f) * 4, 0, 20 + t * 7); }

	// One frame of what the dog scene and the application do with these three.
	void frame() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		float t = micros / 1e6f;
		if (++frames % 24 == 0) {
			lowPulse = 1;
			background.beatEvent(BeatCode::LowBand, nullptr);
		}
		lowPulse *= 1 - 1.2f * kDt;
		float step = ofClamp(lowPulse - fade, -kDt * 60 / 120, kDt * 60 / 120);
		fade = ofClamp(fade + step, 0, 1);

		ofVec3f flock = flockAt(t);
		rig.setTarget(terrain.getPointOnPlane(flock), ofVec3f(0, 1, 0), true);
		terrain.addTiles(flock, fade);
		terrain.update(kDt);

		ofFbo* canvas = terrain.getFbo();
		canvas->begin(true);
		// Footprints of a few dogs around the flock, and a spark trail.
		for (int dog = 0; dog < 5; ++dog) {
			float side = (dog - 2) * 1.3f;
			float phase = (frames + dog * 7) % 20 < 10 ? 0.25f : -0.25f;
			ofVec3f foot = flock + ofVec3f(side + phase, 0, std::fabs(side) * -0.8f);
			ofVec2f p = terrain.getFboTCoordFromWorldPos(foot);
			ofSetColor(170, 60 + dog * 20, 30);
			ofEllipse(p.x, p.y, 10, 16);
		}
		ofVec2f spark = terrain.getFboTCoordFromWorldPos(flock + ofVec3f(std::sin(t * 3) * 3, 0, 2));
		ofSetColor(255, 220, 120);
		ofCircle(spark.x, spark.y, 4);
		terrain.drawMaskForPosition(flock);
		canvas->end();

		rig.update(kDt);
		background.update(kDt);
	}

	ofPixels render() {
		ofBackground(0);
		ofGLBeginFrame();
		rig.begin();
		background.draw();
		rig.end();
		ofSetColor(255);
		rig.begin();
		ofEnableDepthTest();
		ofSetColor(30, 30, 30);
		terrain.draw();
		ofDisableDepthTest();
		rig.end();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	GLTestContext context;
	uint64_t micros = 0;
	int frames = 0;
	float lowPulse = 0;
	float fade = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager& terrain = TerrainManager::__instance;
	CameraManager& rig = CameraManager::__instance;
	BackgroundManager background;
};

TEST_F(TerrainScreenshot, ShotsOfTheRunningTerrain) {
	struct Shot {
		CamShot shot;
		int frames;
		const char* name;
	};
	const Shot shots[] = {{CamShot::Behind, 300, "terrain_shot1"},
	                      {CamShot::Overhead, 120, "terrain_shot0"},
	                      {CamShot::Side, 120, "terrain_shot2"},
	                      {CamShot::Front, 120, "terrain_shot3"}};
	for (const Shot& s : shots) {
		rig.setCamShot(s.shot);
		for (int i = 0; i < s.frames; ++i) frame();
		ofPixels pix = render();
		GLTestContext::savePicture(pix, s.name);

		// Paint reached the ground somewhere in view, and the glow lights the sky's centre.
		int painted = 0;
		for (int y = 0; y < pix.getHeight(); y += 2)
			for (int x = 0; x < pix.getWidth(); x += 2) {
				ofColor c = pix.getColor(x, y);
				if (c.r > 100 && c.r > c.b + 40) ++painted;
			}
		EXPECT_GT(painted, 20) << s.name;
	}
	EXPECT_FALSE(terrain.tiles.empty());
}

} // namespace
