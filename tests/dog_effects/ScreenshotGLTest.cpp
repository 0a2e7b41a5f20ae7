// The effects over the running terrain under the camera rig, as the dog scene drives them: a
// spark burst, a lightning beam with its scorch, a lyric word falling as a pile of boxes. The
// pictures go to <build>/test-pictures/ for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppPhysicsWorld.h"
#include "BackgroundManager.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "LightningManager.h"
#include "BeatDetection.h"
#include "SparkEmitter.h"
#include "TerrainManager.h"
#include "WordSmith.h"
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

class EffectsScreenshot : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(1400, 868)) GTEST_SKIP() << "no GL context";
		ofSeedRandom(2026);
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		world = AppPhysicsWorld::create();
		terrain.setupParams();
		terrain.setup(world, 2, 2);
		rig.setup();
		rig.defaults();
		background.setup();
		emitter.setup(world);
		emitter.setBeatDetection(&detector); // as the dog scene does before the first update
		words.setup(world);
		words.load("words.svg");
		flock.set(0, 0, 20);
		rig.setTarget(flock, ofVec3f(0, 1, 0), true);
		rig.setTargetImmediately();
		rig.setLookAtTargetImmediately();
		for (int i = 0; i < 90; ++i) frame();
	}
	void TearDown() override {
		emitter.spheres.clear();
		words.boxes.clear();
		terrain.exit();
		world.reset();
		ofSetElapsedTimeSource({});
	}

	// One frame of the dog scene's update with the application's physics step.
	void frame() {
		micros += static_cast<uint64_t>(kDt * 1e6);
		flock.z += 3 * kDt;
		world->update(kDt, 6);
		lightning.update(kDt);
		emitter.update(kDt);
		words.update(kDt);
		rig.setTarget(terrain.getPointOnPlane(flock), ofVec3f(0, 1, 0), true);
		terrain.addTiles(flock, 0.7f);
		terrain.update(kDt);
		ofFbo* canvas = terrain.getFbo();
		canvas->begin(true);
		lightning.drawIntoTerrain(canvas->getWidth(), canvas->getHeight());
		emitter.drawIntoTerrain(canvas->getWidth(), canvas->getHeight());
		terrain.drawMaskForPosition(flock);
		canvas->end();
		rig.update(kDt);
		background.update(kDt);
	}
	void frames(int n) {
		for (int i = 0; i < n; ++i) frame();
	}

	// The dog scene's draw.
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
		words.draw();
		emitter.draw();
		lightning.draw();
		ofSetColor(60, 60, 60);
		rig.end();
		ofDisableDepthTest();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	// What a new dog brings at a point: a beam and both kinds of sparks, in its feet colour.
	void dogArrives(const ofVec3f& at, const ofColor& feet, float amount) {
		const ofVec3f ground = terrain.getPointOnPlane(at);
		lightning.add(ground, feet);
		ofColor dark = feet;
		dark.setBrightness(dark.getBrightness() - 60);
		emitter.setColors(dark, feet);
		emitter.addInCircle(200, ground, ofVec3f(0, 1, 0), amount);
		emitter.setLargeColors(feet, ofColor(255, 255, 255));
		emitter.addLargeSparks(static_cast<int>(12 * amount + 8), ground + ofVec3f(0, 0.2f, 0), ofVec3f(0, 1, 0),
		                       45 * amount);
	}

	GLTestContext context;
	uint64_t micros = 1'000'000;
	ofVec3f flock;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager& terrain = TerrainManager::__instance;
	CameraManager& rig = CameraManager::__instance;
	BackgroundManager background;
	LightningManager lightning;
	BeatDetection detector; // no bands: energy 0
	SparkEmitter emitter;
	WordSmith words;
};

TEST_F(EffectsScreenshot, ASparkBurstOnTheTerrain) {
	const ofColor feet(255, 150, 40);
	dogArrives(flock + ofVec3f(-2, 0, 8), feet, 1);
	frames(25);
	dogArrives(flock + ofVec3f(3, 0, 6), ofColor(60, 200, 255), 0.8f);
	frames(12);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_effects_sparks");
	EXPECT_FALSE(emitter.sparks.empty());
	EXPECT_FALSE(emitter.spheres.empty());
	EXPECT_GT(countNear(pix, feet, 40), 30);
}

TEST_F(EffectsScreenshot, ALightningBeamWithItsScorch) {
	const ofColor feet(120, 90, 255);
	const ofVec3f foot = terrain.getPointOnPlane(flock + ofVec3f(1, 0, 7));
	lightning.add(foot, feet);
	frames(8);
	ASSERT_EQ(lightning.strikes.size(), 1u);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_effects_lightning");
	EXPECT_GT(countNear(pix, feet, 30), 200);
}

TEST_F(EffectsScreenshot, ALyricWordAsAPileOfBoxesAfterTwoSeconds) {
	// Where the dog scene drops it: 30 ahead of the camera, one above the ground.
	const ofVec3f q = rig.getCamera()->getPosition() + ofVec3f(0, 0, 30);
	const ofVec3f point = terrain.getPointOnPlane(q) + ofVec3f(0, 1, 0);
	words.addWord("ember", "ember", point, 0.018f);
	ASSERT_FALSE(words.boxes.empty());
	// Landed, still spelling the word; then tumbled into a pile.
	frames(20);
	GLTestContext::savePicture(render(), "dog_effects_words_landing");
	frames(100);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_effects_words");
	EXPECT_GT(countNear(pix, ofColor(255, 255, 255), 10), 200);
}

} // namespace
