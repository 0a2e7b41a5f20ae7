// One dog: steering, speed limits, life cycle, floating, atlas cells, feet and its capsule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "DogScene.h"
#include "DogSupport.h"
#include "DoggieTracker.h"
#include "DoggieTuvo.h"
#include "TestSupport.h"
#include "ofxFBXBone.h"
#include "ofApp.h"
#include "ofxFBXScene.h"

namespace {

using kelvory_test::kDt;

// The load result goes through EXPECT_TRUE, not ASSERT, so a failed load is recorded but the scene
// is still returned and the calling test keeps running with it.
std::unique_ptr<ofxFBXScene> loadDogModel() {
	auto scene = std::make_unique<ofxFBXScene>();
	scene->gl = ofxFBXGL::headless();
	EXPECT_TRUE(scene->load(std::string(KELVORY_SOURCE_DIR) + "/data/dog7-Texturedsm.fbx"));
	return scene;
}

::testing::AssertionResult nearVec(const ofVec3f& a, const ofVec3f& b, float tol) {
	// The tolerance bounds the whole vector's distance, not each component. On failure both
	// vectors are printed so the case name that follows has numbers next to it.
	if (a.distance(b) <= tol) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
	                                     << ", " << b.z << ")";
}

// Each test gets a fresh DogWorld: a clock frozen at 100 s that moves only when the test moves it,
// a fixed random seed, a new physics world and a terrain with no tiles.
class DogTest : public ::testing::Test {
protected:
	DogWorld env;
};

// Expected values show how the turn limit works. Within the limit the result is the old velocity
// plus velocity and acceleration: (0,0,1) + (0.1,0,1) = (0.1,0,2). A zero limit keeps the new
// length L but the old direction. Sideways running with limit 1 ends 40 degrees from +z: sin 40° ≈
// 0.643 and cos 40° ≈ 0.766.
TEST_F(DogTest, SteeringLimitsTheTurnAndKeepsTheHeadingInsideTheCone) {
	struct Case {
		const char* name;
		float maxTurn;
		ofVec3f velocity, accel, expected;
	};
	// L is the length of velocity plus acceleration, (0.1, 0, 1). Both clamped cases keep this
	// length.
	const float L = std::sqrt(1.01f); // |(0.1, 1)|
	// These rotate +z by exactly 2 degrees, the limit in the third case, and are then scaled by L.
	const float s2 = std::sin(2 * PI / 180), c2 = std::cos(2 * PI / 180);
	const Case cases[] = {
	        {"a zero limit clamps any turn", 0, {0, 0, 1}, {0.1f, 0, 0}, {0, 0, L}},
	        {"a turn within the limit adds the old velocity", 10, {0, 0, 1}, {0.1f, 0, 0}, {0.1f, 0, 2}},
	        {"a turn beyond the limit is cut to it", 2, {0, 0, 1}, {0.1f, 0, 0}, {s2 * L, 0, c2 * L}},
	        {"running along +x is turned into the cone", 1, {1, 0, 0}, {0, 0, 0}, {0.6427876f, 0, 0.7660445f}},
	        {"running along -x is turned into the cone", 1, {-1, 0, 0}, {0, 0, 0}, {-0.6427876f, 0, 0.7660445f}},
	        {"standing still stays still", 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
	};
	for (const Case& c : cases) {
		DoggieTuvo dog;
		dog.maxTurnAngle = c.maxTurn;
		dog.particle.velocity = c.velocity;
		dog.particle.acceleration = c.accel;
		dog.steer(1);
		EXPECT_TRUE(nearVec(dog.particle.velocity, c.expected, 1e-4f)) << c.name;
		// The heading is the normalised expected velocity. A zero velocity expects a zero heading,
		// since normalising zero would not give a direction.
		const ofVec3f h = c.expected.lengthSquared() > 0 ? c.expected.getNormalized() : ofVec3f();
		EXPECT_TRUE(nearVec(dog.heading, h, 1e-4f)) << c.name;
	}
}

// The expected caps fall by 0.03 per flockmate ahead, starting from 1.15: two give 1.15 − 0.06 =
// 1.09 and five give 1.0. Leading the flock divides by 1.15 instead. A speed under the 0.2 floor
// is raised to it.
TEST_F(DogTest, SpeedCapFollowsCrowdingAheadOfFlockAndTheFloor) {
	struct Case {
		const char* name;
		int neighbours;
		bool ahead;
		float speed;
		float expected;
	};
	const Case cases[] = {
	        {"no flockmate ahead runs 15 % faster", 0, false, 5, 1.15f},
	        {"two ahead", 2, false, 5, 1.09f},
	        {"five ahead", 5, false, 5, 1.0f},
	        {"ahead of the flock", 5, true, 5, 1 / 1.15f},
	        {"too slow is raised to the floor", 0, false, 0.01f, 0.2f},
	        {"between floor and cap is left", 0, false, 0.5f, 0.5f},
	};
	for (const Case& c : cases) {
		DoggieTuvo dog;
		// These inputs are set to fixed values so each expected cap can be read against maxSpeed 1
		// and the listed crowding alone.
		dog.maxSpeed = 1;
		dog.minSpeed = 0.2f;
		dog.speedBoost = 1;
		dog.fadeOut = 1;
		dog.neighborCount = c.neighbours;
		dog.bAheadOfFlock = c.ahead;
		// Heading and velocity both lie along +z, so only the z component needs checking.
		dog.heading.set(0, 0, 1);
		dog.particle.velocity.set(0, 0, c.speed);
		dog.limitVelocity(kDt);
		EXPECT_NEAR(dog.particle.velocity.z, c.expected, 1e-4f) << c.name;
	}
}

// A new dog schedules its own boost 10 to 20 s after construction. Once a boost fires, the next
// one is drawn 10 to 40 s later.
TEST_F(DogTest, ItsOwnBoostStartsOnTimeRampsOverFourSecondsAndEases) {
	auto model = loadDogModel();
	const float now = ofGetElapsedTimef();
	DoggieTuvo dog;
	EXPECT_GE(dog.nextBoostTime, now + 10);
	EXPECT_LE(dog.nextBoostTime, now + 20);
	dog.setup(*model, env.world);

	// The boost is due half a frame from now, but the clock has not moved yet, so this update must
	// leave the boost untouched.
	dog.nextBoostTime = now + kDt / 2;
	dog.update(kDt);
	EXPECT_EQ(dog.boostAmount, 0) << "not due yet";
	EXPECT_EQ(dog.boostActive, 0);

	// After one frame the due time has passed. The dog prints the line with the frame number and
	// takes its first ramp step of 1/240.
	env.advance(kDt);
	kelvory_test::CaptureStdout out;
	dog.update(kDt);
	EXPECT_EQ(out.text(), "Speed BOOST!!!  | " + std::to_string(ofGetFrameNum()) + "\n");
	EXPECT_NEAR(dog.boostAmount, 1 / 240.0f, 1e-6f);
	EXPECT_GE(dog.nextBoostTime, ofGetElapsedTimef() + 10);
	EXPECT_LE(dog.nextBoostTime, ofGetElapsedTimef() + 40);

	// Each frame moves the ramp by a 240th toward 1 while the boost is on, toward 0 once it is off
	// (a 1 % chance each frame); at 30 fps the steps are twice as large.
	for (const float dt : {kDt, 2 * kDt}) {
		// Forcing the boost on and pushing the next one far away means the random switch-off alone
		// ends each rise.
		dog.boostActive = 1;
		dog.nextBoostTime = 1e9f;
		bool rose = false, fell = false;
		// The loop stops once the ramp has risen, fallen and returned to 0, or after 2000 frames.
		// Each frame must match clamp(before ± dt × 60 / 240, 0, 1), so doubling dt doubles the
		// step.
		for (int i = 0; i < 2000 && !(rose && fell && dog.boostAmount == 0); ++i) {
			const float before = dog.boostAmount;
			// The on state is sampled before the update, because the update itself may switch the
			// boost off.
			const bool on = dog.boostActive > 0;
			env.advance(dt);
			dog.update(dt);
			const float expected = std::clamp(before + (on ? 1 : -1) * dt * 60 / 240, 0.0f, 1.0f);
			ASSERT_NEAR(dog.boostAmount, expected, 1e-5f) << "frame " << i;
			rose = rose || (on && dog.boostAmount > before);
			fell = fell || (!on && dog.boostAmount < before);
		}
		EXPECT_TRUE(rose && fell);
	}
}

// The run cycle's speed follows the eased speed between the speed bounds by the toolkit's clamped
// ofMap; with both bounds alike it runs at the lower speed, whatever the dog's speed.
TEST_F(DogTest, TheRunCycleSpeedFollowsTheEasedSpeedAndEqualBoundsGiveItsLowerSpeed) {
	// Cases trace ofMap(smoothed, min, max, 0.6, 1.5) with clamping. For 0.6 between 0.2 and 1:
	// 0.6 + (0.4 / 0.8) × 0.9 = 1.05. A smoothed speed of 5 clamps to 1.5, and 0 clamps to 0.6.
	auto model = loadDogModel();
	struct Case {
		float minSpeed, maxSpeed, smoothed, animSpeed;
	};
	const Case cases[] = {{0.2f, 1, 0, 0.6f}, {0.2f, 1, 0.6f, 1.05f}, {0.2f, 1, 5, 1.5f},      {1, 1, 0, 0.6f},
	                      {1, 1, 1, 0.6f},    {1, 1, 5, 0.6f},        {0.5f, 0.5f, 0.6f, 0.6f}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.minSpeed << " .. " << c.maxSpeed << " at " << c.smoothed);
		DoggieTuvo dog;
		dog.setup(*model, env.world);
		dog.minSpeed = c.minSpeed;
		dog.maxSpeed = c.maxSpeed;
		dog.animMinSpeed = 0.6f;
		dog.animMaxSpeed = 1.5f;
		dog.smoothedSpeed = c.smoothed;
		// Capturing stdout only silences the warning ofMap prints when its bounds are equal.
		kelvory_test::CaptureStdout quiet; // equal bounds make ofMap warn
		dog.update(kDt);
		EXPECT_NEAR(dog.player.getCurrentAnimation().getSpeed(), c.animSpeed, 1e-5f);
	}
}

// With a 1 s fade-in and 10 s of life, the fade-out starts at age 11. Age 12.4 is 1.4 of its 2 s,
// which leaves influence 0.3. Murder only acts while the dog is living.
TEST_F(DogTest, FadesMurderAndCameraInfluenceFollowTheLifeCycle) {
	struct Case {
		const char* name;
		float age;
		bool murder;
		float influence;
	};
	// fade in 1 s, live 10 s, fade out 2 s
	const Case cases[] = {
	        {"halfway through the fade-in", 0.5f, false, 0.5f},
	        {"living", 5, false, 1},
	        {"70 % of the fade-out passed", 12.4f, false, 0.3f},
	        {"murder while fading in changes nothing", 0.5f, true, 0.5f},
	        {"murder while living starts the fade-out at 99 %", 5, true, 0.99f},
	        {"murder while fading out changes nothing", 12.4f, true, 0.3f},
	        {"dead", 20, false, 0},
	};
	for (const Case& c : cases) {
		// The clock is reset before each dog is built, because the previous case moved it.
		env.setSeconds(100);
		DoggieTuvo dog;
		dog.fadeInDuration = 1;
		dog.lifeDuration = 10;
		dog.fadeOutDuration = 2;
		dog.birthTime = 100;
		const float now = 100 + c.age;
		env.setSeconds(now);
		dog.updateLife(now);
		if (c.murder) {
			dog.murder();
			dog.updateLife(now);
		}
		EXPECT_NEAR(dog.getCamInfluence(), c.influence, 1e-3f) << c.name;
		// A dog counts as dead exactly when its camera influence is zero.
		EXPECT_EQ(dog.isDead(), c.influence == 0) << c.name;
	}
}

// step(false) puts the dog at x = 500, off the tile, as the flat reference. Uphill, the off-tile
// eased speed is 1.15 times the on-slope one. Downhill, the two are equal.
TEST_F(DogTest, UphillSlowsTheEasedSpeedDownhillDoesNot) {
	// Dogs always run toward +z; one big tile rising (or falling) along +z by 30 degrees, so that
	// the ground normal and the heading give -0.5 (or +0.5).
	struct Case {
		const char* name;
		float slope;
		float ratio;
	};
	for (const Case& c : {Case{"uphill", 1, 1.15f}, Case{"downhill", -1, 1.0f}}) {
		TerrainManager& terrain = TerrainManager::__instance;
		terrain.tiles.clear();
		terrain.tileWidth = terrain.tileDepth = 200;
		TerrainTile tile;
		// s is ±tan 30° ≈ ±0.577, so the corners at z = −100 sit at y = ∓57.7 and those at z =
		// +100 at ±57.7.
		const float s = c.slope * std::tan(30 * PI / 180);
		tile.pos.set(-100, 0, -100);
		tile.corners[0].set(-100, -100 * s, -100);
		tile.corners[1].set(100, -100 * s, -100);
		tile.corners[2].set(100, 100 * s, 100);
		tile.corners[3].set(-100, 100 * s, 100);
		tile.makeFaces();
		terrain.tiles.push_back(tile);
		auto step = [&](bool onSlope) {
			DoggieTuvo dog;
			dog.maxSpeed = 100; // no speed limits in the way
			dog.minSpeed = 0;
			dog.maxTurnAngle = 1;
			dog.planeNormVelMult = 0.3f;
			dog.smoothedSpeed = 1;
			dog.particle.position.set(onSlope ? 0 : 500, 0, 0);
			// A tiny +z velocity sets the running direction without moving the dog off its spot
			// within one frame.
			dog.particle.velocity.set(0, 0, 0.001f);
			dog.update(kDt);
			return dog.smoothedSpeed;
		};
		EXPECT_NEAR(step(false) / step(true), c.ratio, 1e-3f) << c.name;
	}
}

// Both heights drop the capsule. Only the one above 20 is reported for removal, so exactly 20
// stays.
TEST_F(DogTest, AFloatingDogIsRemovedOnlyAboveHeightTwentyAndDropsItsCapsule) {
	ofxFBXScene empty;
	for (float y : {20.0f, 20.01f}) {
		DoggieTuvo dog;
		dog.setup(empty, env.world);
		ASSERT_TRUE(dog.capsule);
		dog.particle.position.set(0, y, 0);
		dog.updateFloating(kDt);
		dog.lateUpdateFloating(kDt);
		// The dog lives on the stack, so the shared_ptr handed to shouldRemove gets a deleter that
		// does nothing.
		EXPECT_EQ(DoggieTuvo::shouldRemove(std::shared_ptr<DoggieTuvo>(&dog, [](DoggieTuvo*) {})), y > 20) << y;
		EXPECT_FALSE(dog.capsule);
	}
}

// Cells outside the table fall back to table entries: (7,9) gives the colour of (1,2), and (-1,-3)
// the colour of (0,0).
TEST_F(DogTest, FeetColoursComeFromTheAtlasCellClampedToTheTable) {
	struct Case {
		int row, col;
		ofColor colour;
	};
	const Case cases[] = {
	        {0, 0, {234, 234, 234}}, {0, 2, {240, 233, 46}}, {1, 2, {240, 20, 60}},
	        {1, 1, {253, 110, 216}}, {7, 9, {240, 20, 60}},  {-1, -3, {234, 234, 234}},
	};
	for (const Case& c : cases) {
		DoggieTuvo dog;
		dog.setTexRowCol(c.row, c.col);
		EXPECT_EQ(dog.getFeetColor(), c.colour) << c.row << ", " << c.col;
	}
}

// Each coordinate is scaled to a quarter and shifted by the cell, with v flipped. For v = 0.2 in
// row 1: (1 − 0.2) × 0.25 + 0.25 = 0.45. Only every 97th coordinate is sampled.
TEST_F(DogTest, AtlasCellMapsTheModelsCoordinatesIntoOneQuarterCellFlipped) {
	auto model = loadDogModel();
	DoggieTuvo dog;
	dog.setup(*model, env.world);
	ASSERT_FALSE(dog.player.getMeshes().empty());
	for (auto [row, col] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{1, 3}}) {
		dog.setTexRowCol(row, col);
		const auto& src = model->getMeshes()[0]->getOFMesh().getTexCoords();
		const auto& dst = dog.player.getMeshes()[0].getTexCoords();
		ASSERT_FALSE(dst.empty());
		for (size_t k = 0; k < dst.size(); k += 97) {
			EXPECT_NEAR(dst[k].x, src[k].x * 0.25f + col * 0.25f, 1e-6f);
			EXPECT_NEAR(dst[k].y, (1 - src[k].y) * 0.25f + row * 0.25f, 1e-6f);
		}
	}
	// A player holding fewer copies than the model has meshes, or fewer coordinates: no reads past.
	dog.player.getMeshes().back().getTexCoords().resize(3);
	dog.player.getMeshes().pop_back();
	dog.setTexRowCol(1, 1);
	EXPECT_EQ(dog.texRow, 1);
}

TEST_F(DogTest, FootTrackerSaysDownFromTheBoneHeightInTheDogsFrame) {
	const ofQuaternion standUp(-90, ofVec3f(1, 0, 0)); // the player's tilt: model z becomes y
	struct Case {
		float modelZ;
		bool down;
	};
	for (const Case& c : {Case{0.0f, true}, Case{0.069f, true}, Case{0.071f, false}, Case{0.4f, false}}) {
		ofxFBXBone bone;
		bone.setPosition(0.2f, -0.3f, c.modelZ);
		DoggieTracker tracker;
		tracker.update(&bone, standUp, ofVec3f(10, 0, 5));
		EXPECT_EQ(tracker.bDown, c.down) << c.modelZ;
		EXPECT_NEAR(tracker.footPosition.y, c.modelZ, 1e-5f);
		EXPECT_TRUE(nearVec(tracker.worldPosition, ofVec3f(10, 0, 5) + tracker.footPosition, 1e-5f));
		EXPECT_TRUE(tracker.bUpdated);
	}
	// With no bone, bDown keeps whatever it held, but the tracker still marks itself updated.
	DoggieTracker noBone;
	noBone.bDown = true;
	noBone.update(nullptr, standUp, ofVec3f());
	EXPECT_TRUE(noBone.bDown);
	EXPECT_TRUE(noBone.bUpdated);
}

TEST_F(DogTest, TheRunCyclePlantsAndLiftsBothFeet) {
	auto model = loadDogModel();
	DoggieTuvo dog;
	dog.setup(*model, env.world);
	dog.maxSpeed = 1;
	dog.minSpeed = 0.2f;
	dog.particle.velocity.set(0, 0, 0.3f);
	int down[2] = {0, 0}, up[2] = {0, 0};
	// Over 120 frames each foot must be seen down more than 5 times and up more than 5 times.
	// Frames where a tracker did not update are not counted.
	for (int i = 0; i < 120; ++i) {
		env.advance(kDt);
		dog.update(kDt);
		dog.lateUpdate(kDt);
		int k = 0;
		for (DoggieTracker* t : {&dog.leftFootTracker, &dog.rightFootTracker}) {
			if (t->bUpdated) (t->bDown ? down : up)[k]++;
			++k;
		}
	}
	for (int k = 0; k < 2; ++k) {
		EXPECT_GT(down[k], 5) << "foot " << k;
		EXPECT_GT(up[k], 5) << "foot " << k;
	}
}

TEST_F(DogTest, ARayAtADogHitsItsCapsuleAboveTheGround) {
	ofxFBXScene empty;
	DoggieTuvo dog;
	dog.setup(empty, env.world);
	dog.particle.position.set(3, 0, 7);
	dog.setPosition(dog.particle.position);
	dog.lateUpdate(kDt); // off the terrain the ground point is the dog's own height, 0
	// One physics step is needed before the raycast sees the capsule at its placed position.
	env.world->update(kDt, 1);
	const ofxBulletRaycastResult hit = env.world->raycastTest(ofVec3f(3, 10, 7), ofVec3f(3, -10, 7), -1);
	ASSERT_TRUE(hit.hit);
	EXPECT_EQ(hit.body, dog.capsule->getRigidBody());
	// A ray from above stops at height 0.7 + 0.35 + 0.4 = 1.45. A ray two units to the side, at x
	// = 5, must miss.
	EXPECT_NEAR(hit.hitPointWorld.y, 0.7f + 0.35f + 0.4f, 1e-3f);
	EXPECT_FALSE(env.world->raycastTest(ofVec3f(5, 10, 7), ofVec3f(5, -10, 7), -1).hit);
}

} // namespace

namespace {

// Re-exporting createScenes lets the test call it without running the app.
struct SceneListApp : ofApp {
	using ofApp::createScenes;
};

// Live input builds exactly one scene, the dog scene. The album track builds two, with the dog
// scene first and a scene of another type second.
TEST(SceneList, LiveInputGivesTheDogSceneTheAlbumTrackKeepsTheTimelinesSceneIndices) {
	SceneListApp app;
	const auto live = app.createScenes(InputType::LiveInput);
	ASSERT_EQ(live.size(), 1u);
	EXPECT_NE(dynamic_cast<DogScene*>(live[0].get()), nullptr);
	// The timeline switches to scene 1 at 2:00; the dog scene stays index 0.
	const auto track = app.createScenes(InputType::AlbumTrack);
	ASSERT_EQ(track.size(), 2u);
	EXPECT_NE(dynamic_cast<DogScene*>(track[0].get()), nullptr);
	EXPECT_EQ(dynamic_cast<DogScene*>(track[1].get()), nullptr);
}

} // namespace
