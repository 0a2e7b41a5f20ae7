// The dog scene as the program runs it: beats, keys, lyric words, the camera target, leaving the
// scene, the footprints in the canvas, and pictures for a person to look at (saved to
// <build>/test-pictures/).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BackgroundManager.h"
#include "BeatDetection.h"
#include "CameraManager.h"
#include "SceneType.h"
#include "DogScene.h"
#include "GLTestContext.h"
#include "SongEvent.h"
#include "TestSupport.h"
#include "TerrainManager.h"
#include "ofApp.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"
#include "ofxControlPanel.h"

namespace {

using kelvory_test::kDt;

using kelvory_test::CaptureStdout;

// Builds one active DogScene over a fresh physics world, the shared camera rig with a fixed
// target, an album-track beat detector and an ofApp whose scene list holds only this scene. Time
// comes from the micros field through the elapsed-time source, so advance() moves the scene's
// clock without waiting. Every test starts from the same random seed and data folder.
class DogSceneTest : public ::testing::Test {
protected:
	// Window size of the GL context; the pictures fixture also places its panel from it (kW -
	// 340).
	static constexpr int kW = 1400, kH = 868;

	void SetUp() override {
		// Without a context the test is skipped; DogScenePictures checks IsSkipped before touching
		// the panel.
		if (!context.open(kW, kH)) GTEST_SKIP() << "no GL context";
		ofDisableArbTex(); // as the program does
		ofSeedRandom(1616);
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		// The clock starts at 5 s, so the half-second spacing between dogs depends only on
		// advance() calls.
		ofSetElapsedTimeSource([this] { return micros; });
		ofApp::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		ofApp::deltaTime = kDt;
		ofApp::mouseScreenPos.set(0, 0);
		ofApp::mouseScreenPrevPos.set(0, 0);
		world = AppPhysicsWorld::create();
		rig.setup();
		rig.defaults();
		// The rig is a singleton that keeps state between tests, so its defaults, target and
		// look-at are reset and snapped here before the scene is built.
		rig.setTarget(ofVec3f(2, 20, 0), ofVec3f(0, 1, 0), false);
		rig.setLookAtTarget(ofVec3f(2, 20, 2));
		rig.setLookAtTargetImmediately();
		app.background.setup();
		detector.setup(BeatDetection::Mode::AlbumTrack);
		scene = std::make_shared<DogScene>();
		scene->setup(world);
		scene->setupParams();
		scene->setBeatDetection(&detector);
		scene->activate();
		app.scenes = {scene};
		ofApp::sceneType = toNumber(SceneType::Dog);
		advance(1); // past the half second after setup
	}
	// The app's scene list and the panel are let go before the scene, and the scene before the
	// world it was set up with. The empty time source stops later code from reading this fixture's
	// micros through the lambda after the fixture is gone.
	void TearDown() override {
		app.scenes.clear();
		app.gui.reset();
		scene.reset();
		TerrainManager::__instance.exit();
		world.reset();
		ofSetElapsedTimeSource({});
	}

	// Seconds become whole microseconds, truncated: advance(0.4f) adds 400000.
	void advance(float seconds) { micros += static_cast<uint64_t>(seconds * 1e6); }
	// One frame of the application's update as far as the scene sees it.
	void frame() {
		// Clock first, then a physics step with 6 substeps, the scene, the camera (terrain follow
		// forced on each frame) and the background, so the camera follows positions the scene has
		// just updated.
		advance(kDt);
		world->update(kDt, 6);
		scene->update(kDt);
		rig.bTerrainFollow = true;
		rig.update(kDt);
		app.background.update(kDt);
	}
	void frames(int n) {
		for (int i = 0; i < n; ++i) frame();
	}
	void setEnergy(float e) {
		// Every band gets the same pulse, so whichever bin a beat hands over carries this energy.
		for (auto& band : detector.bins) band->pulse = e;
	}
	// Band beats pass the bin whose index is the code's number; any other code, such as Amplitude,
	// passes bins[0].
	void beat(BeatCode code, float energy) {
		setEnergy(energy);
		// A beat break carries the low band.
		scene->beatEvent(code, detector.bins[static_cast<size_t>(isBandBeat(code) ? toNumber(code) : 0)].get());
	}
	// The application's own draw (background, scenes, overlay, panel) with this scene and panel.
	ofPixels render() {
		// In the base fixture panel is null, so the app draws no panel; the pixels are read only
		// after the frame ends.
		app.gui = panel;
		ofBackground(0);
		ofGLBeginFrame();
		app.draw();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	GLTestContext context;
	uint64_t micros = 5'000'000;
	std::shared_ptr<ofxBulletWorldRigid> world;
	CameraManager& rig = CameraManager::__instance;
	ofApp app; // not set up: only its draw, over the scene list and panel of this test
	BeatDetection detector;
	std::shared_ptr<DogScene> scene;
	std::shared_ptr<ofxControlPanel> panel;
};

// The cases share one scene. A low beat adds a dog only when the scene is active, the energy is at
// least 0.33 (0.325 is not enough), and at least half a second has passed since the last dog. In
// the fourth case the beat at 0.4 s is refused and the one at 0.6 s is accepted, giving two dogs.
TEST_F(DogSceneTest, LowBeatsBringDogsOnlyWhenActiveStrongAndHalfASecondApart) {
	struct Beat {
		float after; // seconds after the previous one
		BeatCode code;
		float energy;
	};
	struct Case {
		const char* name;
		bool active;
		std::vector<Beat> beats;
		int dogs;
	};
	const Case cases[] = {
	        {"inactive", false, {{0, BeatCode::LowBand, 1}}, 0},
	        {"energy 0.325 is too weak", true, {{0, BeatCode::LowBand, 0.325f}}, 0},
	        {"energy 0.33 is enough", true, {{0, BeatCode::LowBand, 0.33f}}, 1},
	        {"0.4 s apart: one; 0.6 s after the first: two",
	         true,
	         {{0, BeatCode::LowBand, 1}, {0.4f, BeatCode::LowBand, 1}, {0.2f, BeatCode::LowBand, 1}},
	         2},
	        {"other bands, breaks and amplitude events",
	         true,
	         {{0, BeatCode::MidBand, 1},
	          {1, BeatCode::HighBand, 1},
	          {1, BeatCode::BeatBreak, 1},
	          {1, BeatCode::Amplitude, 1}},
	         0},
	};
	for (const Case& c : cases) {
		// Empties the flock so each case counts only its own dogs.
		scene->dogManager.exit();
		scene->bActive = c.active;
		// Puts a second between the previous case's last beat and this one, so the spacing rule
		// never refuses a case's first beat.
		advance(1);
		CaptureStdout out;
		for (const Beat& b : c.beats) {
			advance(b.after);
			beat(b.code, b.energy);
		}
		EXPECT_EQ(scene->dogManager.getNumDogs(), c.dogs) << c.name;
		// The beat log line ends with the active flag as 1 or 0; it is checked only when the first
		// beat is low-band.
		if (c.beats[0].code == BeatCode::LowBand) {
			EXPECT_NE(out.text().find(std::string("DogScene :: beatEvent : ") + (c.active ? "1" : "0")),
			          std::string::npos)
			        << c.name;
		}
	}
}

// At energy 0.7 one beat brings a dog, and the strike, spheres and sparks all take that new dog's
// feet colour.
TEST_F(DogSceneTest, AStrongBeatBringsABeamTwentySpheresAndTwoHundredSparksInTheFeetColour) {
	beat(BeatCode::LowBand, 0.7f);
	ASSERT_EQ(scene->dogManager.getNumDogs(), 1);
	EXPECT_EQ(scene->lightningManager.strikes.size(), 1u);
	EXPECT_EQ(scene->sparkEmitter.spheres.size(), 20u);
	EXPECT_EQ(scene->sparkEmitter.sparks.size(), 200u);
	const ofColor feet = scene->dogManager.dogs[0]->getFeetColor();
	EXPECT_EQ(scene->sparkEmitter.startColor, feet);
	EXPECT_EQ(scene->sparkEmitter.largeEndColor, feet);
	EXPECT_EQ(scene->lightningManager.strikes[0]->color, feet);
}

TEST_F(DogSceneTest, KeysAddRemoveAndToggle) {
	beat(BeatCode::LowBand, 1);
	advance(0.1f);
	const float lastAdd = scene->lastDogAddTime;
	// Space adds a dog only 0.1 s after the beat and leaves lastDogAddTime alone. Its strike and
	// 100 more sparks bring the count from 200 to 300.
	scene->keyPressed(' ');
	EXPECT_EQ(scene->dogManager.getNumDogs(), 2) << "space adds a dog right after a beat";
	EXPECT_EQ(scene->lastDogAddTime, lastAdd) << "and does not delay the next beat";
	EXPECT_EQ(scene->lightningManager.strikes.size(), 2u);
	EXPECT_EQ(scene->sparkEmitter.sparks.size(), 300u);
	auto second = scene->dogManager.dogs[1];
	// Key 8 removes the front dog, so the second dog becomes the front.
	scene->keyPressed(8);
	EXPECT_EQ(scene->dogManager.dogs.front(), second);
	scene->keyPressed(127);
	EXPECT_EQ(scene->dogManager.getNumDogs(), 0);
	scene->keyPressed(127); // nothing left to remove

	struct Toggle {
		int key;
		// A member pointer lets one loop check each flag: pressing its key twice must flip it and
		// then restore it.
		bool DogScene::*flag;
	};
	for (Toggle t : {Toggle{'b', &DogScene::bRenderBones}, Toggle{'h', &DogScene::bShowTerrainMap},
	                 Toggle{'m', &DogScene::bRenderMeshes}}) {
		const bool before = (*scene).*t.flag;
		scene->keyPressed(t.key);
		EXPECT_NE((*scene).*t.flag, before) << static_cast<char>(t.key);
		scene->keyPressed(t.key);
		EXPECT_EQ((*scene).*t.flag, before) << static_cast<char>(t.key);
	}
	scene->keyPressed('q');
	EXPECT_EQ(scene->dogManager.getNumDogs(), 0);
}

// With no dogs the target is the weighted average of an empty flock and the look-at is set at
// once; after one dog arrives the rig eases toward its look-at target instead.
TEST_F(DogSceneTest, WithoutDogsTheLookAtJumpsWithDogsTheCameraEases) {
	frame();
	EXPECT_FALSE(rig.bLookAtTarget);
	EXPECT_EQ(rig.target, scene->dogManager.getAvgDogWeightedPos());
	scene->update(kDt);
	EXPECT_EQ(rig.lookAt, rig.lookAtTarget);

	scene->keyPressed(' ');
	frame();
	EXPECT_TRUE(rig.bLookAtTarget);
}

// The drop distance ahead of the camera runs linearly with the flock's z speed between 30 at 0 and
// 55 at 12.5, clamped outside: 5 gives 30 + 5/12.5 × 25 = 40. The event's own z of 2 is added, and
// events of other types add no boxes.
TEST_F(DogSceneTest, LyricWordsFallFartherAheadTheFasterTheFlockRuns) {
	struct Case {
		float velocityZ, distance;
	};
	for (Case c : {Case{12.5f, 55}, Case{20, 55}, Case{5, 40}, Case{0, 30}, Case{-4, 30}}) {
		scene->wordSmith.boxes.clear();
		scene->dogManager.avgVelocity.set(0, 0, c.velocityZ);
		SongEvent word;
		word.type = SongEventType::Lyric;
		word.label = word.text = "ember";
		word.pos.set(0, 0, 2);
		scene->songEvent(word);
		ASSERT_FALSE(scene->wordSmith.boxes.empty());
		const float camZ = rig.getCamera()->getPosition().z;
		EXPECT_NEAR(scene->wordSmith.boxes[0]->box->getPosition().z, camZ + c.distance + 2, 1e-3f) << c.velocityZ;
	}
	scene->wordSmith.boxes.clear();
	for (SongEventType type : {SongEventType::CameraShot, SongEventType::SceneSwitch, SongEventType::Named}) {
		SongEvent other;
		other.type = type;
		other.label = "ember";
		scene->songEvent(other);
	}
	EXPECT_TRUE(scene->wordSmith.boxes.empty());
}

TEST_F(DogSceneTest, LeavingTheSceneFloatsTheDogsAndStopsRowsAndPaint) {
	for (int i = 0; i < 3; ++i) scene->keyPressed(' ');
	frames(30);
	scene->deactivate();
	EXPECT_TRUE(scene->dogManager.bFloating);
	EXPECT_FALSE(scene->dogManager.bFlocking);
	// The terrain front and camera target are recorded after deactivation; 30 more frames must
	// leave both unchanged.
	const float front = TerrainManager::__instance.frontZ;
	const ofVec3f target = rig.target;
	beat(BeatCode::LowBand, 1);
	EXPECT_EQ(scene->dogManager.getNumDogs(), 3) << "no dog arrives while inactive";
	frames(30);
	EXPECT_EQ(TerrainManager::__instance.frontZ, front);
	EXPECT_EQ(rig.target, target);
	for (auto& dog : scene->dogManager.dogs) EXPECT_FALSE(dog->capsule);
	scene->activate();
	EXPECT_TRUE(scene->dogManager.bFloating) << "floating is never switched back";
}

TEST_F(DogSceneTest, FootprintsPaintTheFeetColourOnTheTerrainAndNothingOffIt) {
	frames(3); // rows under the flock
	TerrainManager& terrain = TerrainManager::__instance;
	ofFbo* canvas = terrain.getFbo();
	// The canvas is cleared to opaque black so that the only colour left is what the dog paints.
	canvas->begin(true);
	ofClear(0, 0, 0, 255);
	canvas->end();

	scene->keyPressed(' ');
	DoggieTuvo& dog = *scene->dogManager.dogs[0];
	dog.smoothedSpeed = dog.maxSpeed = 1;
	dog.minSpeed = 0.2f;
	// A ground point near the flock, projected onto the terrain plane, for the left foot.
	const ofVec3f onGround = terrain.getPointOnPlane(scene->dogManager.getAvgDogPosition() + ofVec3f(0.5f, 0, 6.3f));
	dog.leftFootTracker.bDown = dog.leftFootTracker.bUpdated = true;
	dog.leftFootTracker.worldPosition = onGround;
	dog.rightFootTracker.bDown = dog.rightFootTracker.bUpdated = true;
	dog.rightFootTracker.worldPosition.set(1e4f, 0, -1e4f); // no tile there
	canvas->begin(true);
	dog.drawIntoTerrain(canvas->getWidth(), canvas->getHeight());
	canvas->end();

	ofPixels pix;
	canvas->readToPixels(pix);
	// The left foot's texture coordinate must show its feet colour within 12.
	const ofVec2f at = terrain.getFboTCoordFromWorldPos(onGround);
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(at.x), static_cast<int>(at.y)), dog.getFeetColor(), 12));
	// The right foot's far-off point has no tile; the canvas origin staying black shows it was not
	// painted at a fallback coordinate.
	for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 3}})
		EXPECT_TRUE(near(pix.getColor(x, y), ofColor(0, 0, 0), 4)) << "nothing at the canvas origin";
}

// terrainFade moves toward the low-band pulse by at most 0.5 per second: 60 frames of 1/60 s move
// it 0.5, 30 frames of 1/30 s do the same, and a pulse of 0.05 stops it at 0.05. Each case sets
// its own starting value.
TEST_F(DogSceneTest, TheTerrainSwellFollowsTheLowBandAtMostHalfAUnitASecond) {
	struct Case {
		const char* name;
		float dt;
		float from, pulse;
		int frames;
		float expected;
	};
	const Case cases[] = {
	        {"one frame of a full low band", kDt, 0, 1, 1, 1 / 120.0f},
	        {"a second of it: half way", kDt, 0, 1, 60, 0.5f},
	        {"two seconds: all the way, then held at 1", kDt, 0, 1, 150, 1},
	        {"at 30 fps the same per second", 2 * kDt, 0, 1, 30, 0.5f},
	        {"a small pulse is reached, not passed", kDt, 0, 0.05f, 60, 0.05f},
	        {"falls at the same rate", kDt, 1, 0, 60, 0.5f},
	        {"and stops at 0", kDt, 1, 0, 150, 0},
	};
	for (const Case& c : cases) {
		scene->terrainFade = c.from;
		setEnergy(c.pulse);
		for (int i = 0; i < c.frames; ++i) scene->update(c.dt);
		EXPECT_NEAR(scene->terrainFade, c.expected, 1e-4f) << c.name;
	}
}

// ---- Pictures ---------------------------------------------------------------------------------

// With the shipped tuning, loaded as the program loads it.
class DogScenePictures : public DogSceneTest {
protected:
	// The panel comes 340 px from the right edge with the shipped settings and is hidden. Fourteen
	// dogs are added four frames apart.
	void SetUp() override {
		DogSceneTest::SetUp();
		// Returns when the base SetUp skipped, before any panel is made without a context.
		if (IsSkipped()) return;
		panel = std::make_shared<ofxControlPanel>();
		panel->setup("Dogs Settings", kW - 340, 20, 320, 600, true, false);
		scene->setupGui(panel.get());
		panel->loadSettings("settings.xml");
		panel->hide();
		for (int i = 0; i < 14; ++i) {
			scene->keyPressed(' ');
			frames(4);
		}
		// A beat now and then to keep the flock lively.
		for (int i = 0; i < 8; ++i) {
			setEnergy(0.5f);
			// These beats go to the flock, not the scene, so they bring no dog and the count stays
			// at 14.
			scene->dogManager.beatEvent(BeatCode::LowBand, detector.bins[0].get());
			frames(30);
		}
	}
};

TEST_F(DogScenePictures, TheShippedTuningPullsAndLandsNewDogsOnTheTerrain) {
	DogManager& flock = scene->dogManager;
	EXPECT_LT(flock.flockPullToAvgMinDist, flock.flockPullToAvgMaxDist);
	// Ten more dogs, two frames apart; each must start above a point of the terrain.
	for (int i = 0; i < 10; ++i) {
		auto dog = flock.addDog();
		ofVec3f point, normal;
		ofVec2f tcoord;
		EXPECT_TRUE(TerrainManager::__instance.getPointOnTerrain(dog->getPosition(), point, normal, tcoord));
		frames(2);
	}
}

TEST_F(DogScenePictures, ARunningFlockWithFootprints) {
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_scene_flock");
	EXPECT_EQ(scene->dogManager.getNumDogs(), 14) << "every dog added still runs";
	// Footprints in the feet colours around the flock, in the canvas and on screen.
	ofPixels canvas;
	TerrainManager::__instance.getFbo()->readToPixels(canvas);
	int painted = 0, shown = 0;
	for (const auto& dog : scene->dogManager.dogs) {
		// The canvas match uses a tolerance of 12 and the screen match 30, summed over every dog's
		// feet colour.
		painted += countNear(canvas, dog->getFeetColor(), 12);
		shown += countNear(pix, dog->getFeetColor(), 30);
	}
	EXPECT_GT(painted, 100);
	EXPECT_GT(shown, 20);
}

TEST_F(DogScenePictures, ADogArrivesUnderLightningWithSparks) {
	// A second passes first, so the beat is clear of the half-second spacing.
	advance(1);
	beat(BeatCode::LowBand, 0.9f);
	frames(5);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_scene_arrival");
	EXPECT_EQ(scene->lightningManager.strikes.size(), 1u);
}

TEST_F(DogScenePictures, AWordPileAmongTheDogs) {
	SongEvent word;
	word.type = SongEventType::Lyric;
	word.label = word.text = "ember";
	scene->songEvent(word);
	// A hundred frames let the word's boxes fall and pile before the picture.
	frames(100);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_scene_word");
	EXPECT_FALSE(scene->wordSmith.boxes.empty());
}

TEST_F(DogScenePictures, TheDebugViewWithItsPanel) {
	frames(10);
	// The frame with the panel hidden is the baseline each region is measured against.
	const ofPixels hidden = render();
	panel->show();
	const ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_scene_debug");
	// The overlay's text in light grey at the top left, and the panel on the right.
	auto changedIn = [&](int x0, int y0, int x1, int y1) {
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x) n += near(pix.getColor(x, y), hidden.getColor(x, y), 8) ? 0 : 1;
		return n;
	};
	// Counts light-grey pixels (180 ± 10) in the 235 × 75 px area at the top left, where the
	// overlay's lines are drawn.
	auto greyIn = [](const ofPixels& p) {
		int n = 0;
		for (int y = 15; y < 90; ++y)
			for (int x = 15; x < 250; ++x) n += near(p.getColor(x, y), ofColor(180, 180, 180), 10) ? 1 : 0;
		return n;
	};
	EXPECT_GT(greyIn(pix), 200) << "the overlay's lines";
	EXPECT_LT(greyIn(hidden), 20);
	EXPECT_GT(changedIn(kW - 340, 20, kW - 20, 300), 5000) << "the panel";
}

TEST_F(DogScenePictures, FloatingDogsLeaving) {
	std::vector<float> heights;
	for (const auto& dog : scene->dogManager.dogs) heights.push_back(dog->getY());
	// Leaving the scene and breaking the terrain apart: after 90 frames each dog must stand more
	// than one unit above where it started, and after 600 more none remain.
	scene->deactivate();
	TerrainManager::__instance.breakApart();
	frames(90);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "dog_scene_floating");
	ASSERT_EQ(scene->dogManager.dogs.size(), heights.size()) << "none gone yet";
	for (size_t i = 0; i < heights.size(); ++i)
		EXPECT_GT(scene->dogManager.dogs[i]->getY(), heights[i] + 1) << "dog " << i << " rises";
	frames(600);
	EXPECT_EQ(scene->dogManager.getNumDogs(), 0) << "and leaves";
}

} // namespace
