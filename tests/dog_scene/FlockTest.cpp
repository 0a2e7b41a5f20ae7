// The flock: the pairwise pass, the pull, the steering force, arrivals, the cap and floating.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ExpectNear.h"
#include "BeatDetection.h"
#include "DogManager.h"
#include "DogSupport.h"
#include "ofAppFrameState.h"
#include "ofConstants.h"
#include "ofEvents.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

using kelvory_test::finite;

class FlockTest : public ::testing::Test {
protected:
	void SetUp() override {
		detector.setup(BeatDetection::Mode::AlbumTrack);
		flock.world = env.world;
		flock.setBeatDetection(&detector);
		ofAppFrameState::deltaTime = kDt;
		ofAppFrameState::mouseScreenPos.set(0, 0);
		ofAppFrameState::mouseScreenPrevPos.set(0, 0);
	}
	// A dog past its fade-in, placed by hand (the empty model gives it an empty player).
	std::shared_ptr<DoggieTuvo> dogAt(ofVec3f p, ofVec3f heading = ofVec3f(0, 0, 1)) {
		auto dog = flock.addDog(p, heading * 0.5f);
		dog->birthTime -= 2;
		return dog;
	}
	void frames(int n) {
		for (int i = 0; i < n; ++i) {
			env.advance(kDt);
			flock.update(kDt);
		}
	}

	DogWorld env;
	BeatDetection detector;
	DogManager flock;
};

TEST_F(FlockTest, PairwiseZonesSeparateAlignAndAttract) {
	// R 3, Low 0.2, High 0.6; the second dog sits at +x of the first, both heading +z.
	struct Case {
		const char* name;
		float pct;              // squared distance as a fraction of R squared
		float expectX, expectZ; // flock force of the dog at +x
	};
	const float sep = (0.2f / 0.19f - 1) * 0.01f;
	const Case cases[] = {
	        {"just inside the separation zone", 0.19f, sep, 0},
	        // The push keeps growing as 1/pct however close the pair comes.
	        {"a tenth of a unit apart", 0.001f, (0.2f / 0.001f - 1) * 0.01f, 0},
	        {"a hundredth of a unit apart", 1e-5f, (0.2f / 1e-5f - 1) * 0.01f, 0},
	        {"start of the alignment zone: full weight", 0.2001f, 0, 0.01f},
	        {"middle of the alignment zone: no weight", 0.4f, 0, 0},
	        {"start of the attraction zone: full weight", 0.6001f, -0.004f, 0},
	        {"middle of the attraction zone: no weight", 0.8f, 0, 0},
	        {"exactly the radius: no interaction", 1.0f, 0, 0},
	};
	for (const Case& c : cases) {
		flock.exit();
		const float d = 3 * std::sqrt(c.pct);
		auto a = dogAt(ofVec3f(0, 0, 0));
		auto b = dogAt(ofVec3f(d, 0, 0));
		a->flockForce.set(0, 0, 0);
		b->flockForce.set(0, 0, 0);
		flock.flock();
		const float tolerance = std::max(1e-5f, std::fabs(c.expectX) * 1e-4f);
		EXPECT_NEAR(b->flockForce.x, c.expectX, tolerance) << c.name;
		EXPECT_NEAR(b->flockForce.z, c.expectZ, 1e-5f) << c.name;
		EXPECT_NEAR(a->flockForce.x, -c.expectX, tolerance) << c.name;
	}
}

TEST_F(FlockTest, NeighboursAreTheFlockmatesAhead) {
	auto back = dogAt(ofVec3f(0, 0, 0));
	auto front = dogAt(ofVec3f(0, 0, 1));
	flock.flock();
	EXPECT_EQ(back->neighborCount, 1);
	EXPECT_EQ(front->neighborCount, 0);
	ASSERT_EQ(back->neighbors.size(), 1u);
	EXPECT_EQ(back->neighbors[0], front->particle.position);
}

TEST_F(FlockTest, OneDogHasNoFlockingButIsPulledAndPushedForward) {
	auto dog = dogAt(ofVec3f(0, 0, 120)); // beyond the pull distance from (0, 2, 20)
	const ofVec3f before = dog->getPosition();
	flock.flock();
	EXPECT_EQ(dog->flockForce, ofVec3f(0, 0, 0));
	frames(30);
	EXPECT_GT(dog->getZ(), before.z);
	EXPECT_GT(flock.addedForce.z, 0.0f);
}

TEST_F(FlockTest, TwoDogsOnOneSpotStayFiniteAndPartAlongX) {
	auto a = dogAt(ofVec3f(1, 0, 30));
	auto b = dogAt(ofVec3f(1, 0, 30));
	flock.flock();
	// No finite push on one spot: they are pushed apart along x as if 1 % of the zone apart.
	EXPECT_NEAR(a->flockForce.x, (100 - 1) * 0.01f, 1e-6f);
	EXPECT_NEAR(b->flockForce.x, -(100 - 1) * 0.01f, 1e-6f);
	EXPECT_EQ(a->flockForce.y, 0.0f);
	EXPECT_EQ(a->flockForce.z, 0.0f);
	frames(60);
	for (auto& d : {a, b}) {
		EXPECT_TRUE(finite(d->getPosition()));
		EXPECT_TRUE(finite(d->particle.velocity));
	}
	EXPECT_TRUE(finite(flock.getAvgDogPosition()));
	EXPECT_TRUE(finite(flock.getAvgDogWeightedPos()));
	EXPECT_GT(a->getPosition().distance(b->getPosition()), 0.1f);
}

// The pull toward the average maps the distance with the toolkit's clamped ofMap, which gives the
// lower output when both bounds are equal: with the defaults 50 and 50 there is no pull at all.
TEST_F(FlockTest, ThePullGrowsBetweenItsDistancesAndEqualDistancesPullNothing) {
	struct Case {
		float minDist, maxDist;
		float share; // of flockPullToAvg, for a dog 100 from the average
	};
	// The first row is the full pull the others are measured against.
	const Case cases[] = {{0, 50, 1},      {50, 50, 0},     {100, 100, 0}, {99, 99, 0}, {150, 150, 0},
	                      {50, 150, 0.5f}, {0, 400, 0.25f}, {0, 100, 1},   {50, 0, 0},  {150, 50, 0}};
	flock.flockPullToAvg = 0.05f;
	flock.dogNoiseStrength = 0;
	flock.dogMaxTurnAngle = 90; // no turn limit in the way
	float fullSlope = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.minDist << " .. " << c.maxDist);
		flock.exit();
		flock.flockPullToAvgMinDist = c.minDist;
		flock.flockPullToAvgMaxDist = c.maxDist;
		flock.addedForce.set(0, 0, 0);
		flock.targetForce.set(0, 0, 0);
		flock.speedBoost = 0;
		flock.swayAmount = 0;
		auto dog = dogAt(ofVec3f(100, 0, 20));
		dog->particle.position.set(100, 0, 20);
		dog->particle.velocity.set(0, 0, 0.5f);
		dog->heading.set(0, 0, 1);
		flock.avgPosition.set(0, 0, 20);
		flock.avgVelocity.set(0, 0, 0);
		testing::internal::CaptureStdout(); // equal bounds make ofMap warn
		flock.update(kDt);
		testing::internal::GetCapturedStdout();
		// The pull is the one sideways force: the dog's step turns along it by its share.
		const ofVec3f v = dog->particle.velocity;
		ASSERT_GT(v.z, 0.0f);
		const float slope = v.x / v.z;
		if (fullSlope == 0) fullSlope = slope;
		if (c.share == 0) {
			EXPECT_EQ(v.x, 0.0f) << "not pulled";
			EXPECT_EQ(dog->particle.position.x, 100.0f);
		} else {
			EXPECT_NEAR(slope / fullSlope, c.share, 1e-3f);
		}
	}
	EXPECT_LT(fullSlope, 0.0f) << "pulled toward the average";
}

TEST_F(FlockTest, TheOldestFadesAboveFiftyFiveAndSixtyIsTheCap) {
	for (int i = 0; i < 56; ++i) dogAt(ofVec3f(i * 4.0f, 0, 20));
	auto oldest = flock.dogs.front();
	for (auto& d : flock.dogs) d->birthTime = ofGetElapsedTimef() - 5; // all living
	frames(2);
	EXPECT_LT(oldest->fadeOut, 1.0f);
	EXPECT_EQ(flock.getNumDogs(), 56);

	for (int i = 0; i < 5; ++i) dogAt(ofVec3f(i * 4.0f, 0, 40));
	ASSERT_EQ(flock.getNumDogs(), 61);
	auto second = flock.dogs[1];
	frames(1);
	EXPECT_EQ(flock.getNumDogs(), 60);
	EXPECT_EQ(flock.dogs.front(), second);
}

TEST_F(FlockTest, NewDogsArriveAheadOfTheFlock) {
	flock.avgPosition.set(4, 0, 10);
	// An empty flock: 78 ahead, within 2 sideways.
	for (int i = 0; i < 20; ++i) {
		auto d = flock.addDog();
		EXPECT_NEAR(d->particle.position.z, 88, 1e-4f);
		EXPECT_LE(std::fabs(d->particle.position.x - 4), 2.0f);
		flock.exit();
	}
	// A flock at rest: at the average itself.
	dogAt(ofVec3f(0, 0, 0));
	flock.avgVelocity.set(0, 0, 0);
	EXPECT_NEAR(flock.addDog()->particle.position.distance(flock.avgPosition), 0, 1e-4f);
	// A flock running +z: 1.3 pull distances out, 10 to 30 degrees to either side.
	flock.avgVelocity.set(0, 0, 2);
	for (int i = 0; i < 20; ++i) {
		const ofVec3f off = flock.addDog()->particle.position - flock.avgPosition;
		// (the new dog's first step has already moved it a little along +z)
		EXPECT_NEAR(off.length(), 65, 0.5f);
		const float angle = std::fabs(std::atan2(off.x, off.z)) * 180 / PI;
		EXPECT_GE(angle, 9.0f);
		EXPECT_LE(angle, 30.5f);
	}
}

TEST_F(FlockTest, UpArrowAndMouseSteerTheFlock) {
	ofNotifyKeyPressed(OF_KEY_UP);
	flock.update(kDt);
	ofNotifyKeyReleased(OF_KEY_UP);
	// 30 % toward the limit, then the frame's decay.
	EXPECT_NEAR(flock.targetForce.z, 0.03f * 0.3f * 0.95f, 1e-6f);

	flock.targetForce.set(0, 0, 0);
	ofAppFrameState::mouseScreenPrevPos.set(0, 0);
	ofAppFrameState::mouseScreenPos.set(100, 0);
	flock.update(kDt);
	EXPECT_NEAR(flock.targetForce.x, -0.03f * 0.975f, 1e-6f);
	EXPECT_GE(flock.addedForce.z, 0.099f * 0.03f - 1e-7f); // always a push forward
}

TEST_F(FlockTest, BeatsRaiseTheSpeedBoostOnTheLowBandAndTheSwayOnEveryBand) {
	for (auto& band : detector.bins) band->pulse = 0.8f; // average energy e = 0.8
	struct Case {
		BeatCode code;
		float boostStep; // of speedBoost, from 0.5
	};
	const float step = kDt * 0.025f * 0.8f * 60;
	const Case cases[] = {
	        {BeatCode::LowBand, step}, {BeatCode::MidBand, 0}, {BeatCode::HighBand, 0}, {BeatCode::Amplitude, 0}};
	for (const Case& c : cases) {
		flock.speedBoost = 0.5f;
		flock.swayAngle = 1.0f;
		flock.swayAmount = 0.2f;
		flock.beatEvent(c.code, detector.bins[0].get());
		EXPECT_NEAR(flock.speedBoost, 0.5f + c.boostStep, 1e-6f) << "code " << toNumber(c.code);
		EXPECT_NEAR(flock.swayAngle, 1.0f + kDt * 0.015f * 60, 1e-6f) << "code " << toNumber(c.code);
		EXPECT_NEAR(flock.swayAmount, 0.2f + kDt * 0.8f * 0.01f * 60, 1e-6f) << "code " << toNumber(c.code);
	}
	// Kept in 0.1..1.2 by every beat.
	flock.speedBoost = 1.19f;
	for (int i = 0; i < 10; ++i) flock.beatEvent(BeatCode::LowBand, detector.bins[0].get());
	EXPECT_FLOAT_EQ(flock.speedBoost, 1.2f);
	flock.speedBoost = 0;
	flock.beatEvent(BeatCode::BeatBreak, detector.bins[0].get());
	EXPECT_FLOAT_EQ(flock.speedBoost, 0.1f);
}

TEST_F(FlockTest, TheSwayPushesTheFlockToTheSideOfItsAngleAndFadesOut) {
	struct Case {
		float angle;
		float side; // sign of the push along x
	};
	flock.dogMaxAddXForce = 10; // no clamp in the way
	for (const Case& c : {Case{0.0f, 1.0f}, Case{float(PI), -1.0f}}) {
		flock.targetForce.set(0, 0, 0);
		flock.swayAngle = c.angle;
		flock.swayAmount = 1.5f; // clamped to 1 first
		flock.update(kDt);
		// swayAmount² × cos × 0.5 per frame at 60 fps, then the frame's decay of the target.
		EXPECT_NEAR(flock.targetForce.x, c.side * kDt * 0.5f * 60 * 0.975f, 1e-6f) << "angle " << c.angle;
		EXPECT_NEAR(flock.swayAmount, 0.9f, 1e-6f) << "decays by a tenth a frame";
	}
	frames(120);
	EXPECT_LT(flock.swayAmount, 1e-4f);
}

TEST_F(FlockTest, TheSpeedBoostEasesBackAndReachesEveryDogClampedToOne) {
	auto dog = dogAt(ofVec3f(0, 0, 20));
	detector.ampPulse = 0;
	flock.speedBoost = 1.2f;
	flock.update(kDt);
	EXPECT_NEAR(flock.speedBoost, 1.2f * 0.99f, 1e-6f);
	EXPECT_FLOAT_EQ(dog->speedBoost, 1.0f) << "a dog gets at most 1";
	// The amplitude keeps it up: each frame adds amp × 0.005.
	detector.ampPulse = 1;
	flock.speedBoost = 0.5f;
	flock.update(kDt);
	EXPECT_NEAR(flock.speedBoost, 0.5f * 0.99f + 0.005f, 1e-6f);
	EXPECT_NEAR(dog->speedBoost, 0.5f * 0.99f + 0.005f, 1e-6f);
	detector.ampPulse = 0;
	frames(600);
	EXPECT_FLOAT_EQ(flock.speedBoost, 0.1f) << "eases down to its floor";
}

TEST_F(FlockTest, CameraTargetFollowsTheDogsByTheirPresence) {
	auto settled = dogAt(ofVec3f(10, 0, 20));
	auto arriving = dogAt(ofVec3f(-10, 0, 20));
	arriving->birthTime = ofGetElapsedTimef() + 1; // still to fade in
	flock.dogNoiseStrength = 0;
	frames(40);
	EXPECT_GT(flock.getAvgDogWeightedPos().x, 2.0f);
	EXPECT_NEAR(flock.getAvgDogWeightedPos().y, 0, 1e-4f); // on the (absent) ground
}

// Without a detector the steering force is left as it is, beats change nothing, and the speed
// boost keeps its 0, which caps every dog's speed at 0.
TEST_F(FlockTest, WithoutADetectorTheSteeringStandsAndTheDogsWithIt) {
	flock.setBeatDetection(nullptr);
	flock.targetForce.set(0.01f, 0.5f, 0.02f);
	flock.addedForce.set(0.002f, 0.5f, 0.003f);
	flock.swayAmount = 0.5f;
	auto dog = dogAt(ofVec3f(0, 0, 20));
	ofNotifyKeyPressed(OF_KEY_UP);
	ofApp::mouseScreenPos.set(100, 0);
	frames(120); // the speed it came with eases away
	const float z = dog->getZ();
	frames(30);
	ofNotifyKeyReleased(OF_KEY_UP);
	flock.beatEvent(BeatCode::LowBand, detector.bins[0].get());
	// Only the heights go, as the first step of every update does.
	EXPECT_EQ(flock.targetForce, ofVec3f(0.01f, 0, 0.02f));
	EXPECT_EQ(flock.addedForce, ofVec3f(0.002f, 0, 0.003f));
	EXPECT_EQ(flock.swayAmount, 0.5f);
	EXPECT_EQ(flock.speedBoost, 0.0f);
	EXPECT_EQ(dog->speedBoost, 0.0f);
	EXPECT_NEAR(dog->getZ(), z, 1e-3f);
}

TEST_F(FlockTest, FloatingDogsRiseAndLeave) {
	for (int i = 0; i < 5; ++i) dogAt(ofVec3f(i * 2.0f, 0, 20));
	flock.bFloating = true;
	flock.bFlocking = false;
	frames(2);
	for (auto& d : flock.dogs) EXPECT_FALSE(d->capsule);
	float lastY = flock.dogs.front()->getY();
	frames(60);
	ASSERT_FALSE(flock.dogs.empty());
	EXPECT_GT(flock.dogs.front()->getY(), lastY);
	frames(1200);
	EXPECT_EQ(flock.getNumDogs(), 0);
}

} // namespace
