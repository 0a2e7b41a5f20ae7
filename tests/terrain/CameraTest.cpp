// The camera rig with an injected ground height: defaults, shots, easing, the mouse turn.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraManager.h"
#include "ofAppFrameState.h"
#include "ofUtils.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The mouse has been idle for long: no turn.
		ofSetElapsedTimeSource([] { return uint64_t(1000) * 1000000; });
		ofAppFrameState::lastTimeMouseWasGoodToMe = 0;
		rig.defaults();
		// The source reads the member `height` at each query, so a test can swap the ground by
		// reassigning it without registering again; only z is passed on, so the ground varies
		// along z alone.
		rig.setHeightSource([this](float, float z) { return height(z); });
	}
	// Clears the clock injected in SetUp so that later tests do not run against a frozen elapsed
	// time.
	void TearDown() override { ofSetElapsedTimeSource({}); }

	// At 60 frames per second the default run is 10 seconds; with the 0.1 per frame easing the gap
	// left is 0.9^600 of the start, far below the tests' tolerances.
	void settle(int frames = 600, float dt = 1 / 60.0f) {
		for (int i = 0; i < frames; ++i) rig.update(dt);
	}
	ofVec3f position() const { return rig.cam.getPosition(); }

	// Flat ground at height 0 unless a test replaces it.
	std::function<float(float)> height = [](float) { return 0.0f; };
	CameraManager rig;
};

TEST_F(CameraTest, DefaultsResetTheShotTargetsAndPositionButNotTheMouseTurn) {
	rig.setCamShot(CamShot::Front);
	rig.setTarget(ofVec3f(1, 2, 3), ofVec3f(1, 0, 0), false);
	rig.setCamOffset(ofVec3f(4, 4, 4));
	rig.setLookAtOffset(ofVec3f(5, 5, 5));
	rig.setLookAtTargetImmediately();
	rig.setLerpAmnt(0.5f);
	rig.bTerrainFollow = false;
	rig.cam.setPosition(7, 7, 7);
	rig.mouseRot.set(2, 1);
	rig.defaults();
	EXPECT_EQ(rig.camShot, toNumber(CamShot::Behind));
	EXPECT_TRUE(rig.bTerrainFollow);
	EXPECT_TRUE(rig.bLookAtTarget);
	EXPECT_FLOAT_EQ(rig.lerpAmnt, 0.1f);
	for (const ofVec3f& v : {rig.target, rig.lookAt, rig.lookAtTarget, rig.camOffset, rig.lookAtOffset, position()})
		EXPECT_EQ(v, ofVec3f(0, 0, 0));
	EXPECT_EQ(rig.up, ofVec3f(0, 1, 0));
	// The mouse turn is kept across `defaults()`, unlike every other field checked above.
	EXPECT_EQ(rig.mouseRot, ofVec2f(2, 1));
}

TEST_F(CameraTest, ShotsSettleAboveTheGroundWithAFloor) {
	struct Case {
		CamShot shot;
		float ground;
		ofVec3f expected;
	};
	// Against ground 50 the shots sit 2 (Behind, Side), 28 (Overhead) and 1 (Front) above it; at
	// ground -100 Behind gives -86 rather than -98 and Overhead -60 rather than -72, both 12
	// higher, which is the floor.
	const Case cases[] = {
	        {CamShot::Behind, 50, {5, 52, 6}},    {CamShot::Overhead, 50, {5, 78, 9.99f}},
	        {CamShot::Side, 50, {-1, 52, 10}},    {CamShot::Front, 50, {5, 51, 20}},
	        {CamShot::Behind, -100, {5, -86, 6}}, {CamShot::Overhead, -100, {5, -60, 9.99f}},
	};
	for (const Case& c : cases) {
		// Captures the case by reference, so the lambda returns the current case's ground at each
		// query.
		height = [&c](float) { return c.ground; };
		rig.defaults();
		rig.setTarget(ofVec3f(5, 0, 10), ofVec3f(0, 1, 0), true);
		rig.setCamShot(c.shot);
		settle();
		EXPECT_NEAR(position().distance(c.expected), 0, 1e-3) << "shot " << toNumber(c.shot) << " ground " << c.ground;
	}
}

TEST_F(CameraTest, TheHighestOfFiveSamplesBehindTheTargetWins) {
	rig.setTarget(ofVec3f(0, 0, 20), ofVec3f(0, 1, 0), true);
	struct Case {
		float hillZ;
		float expectedY;
	};
	// Samples at z, z-2 ... z-8; a hill elsewhere does not count.
	for (Case c : {Case{14, 32}, Case{12, 32}, Case{11, 2}, Case{22, 2}}) {
		// The hill is 30 high only within half a unit of hillZ, so it counts only where a sample
		// lands on it: 14 and 12 give 30 + 2, while 11 falls between samples and 22 lies ahead.
		height = [c](float z) { return std::fabs(z - c.hillZ) < 0.5f ? 30.0f : 0.0f; };
		settle();
		EXPECT_NEAR(position().y, c.expectedY, 1e-3) << "hill at z " << c.hillZ;
	}
	rig.bTerrainFollow = false;
	rig.setTarget(ofVec3f(0, 7, 20), ofVec3f(0, 1, 0), true);
	settle();
	// The target's y of 7 plus the shot's 2 above.
	EXPECT_NEAR(position().y, 9, 1e-3) << "without following, the target's own height";
}

TEST_F(CameraTest, EasesAFractionOfTheWayScaledByFrameTime) {
	rig.setTarget(ofVec3f(0, 0, 104), ofVec3f(0, 1, 0), true); // shot 1 aims at (0, 2, 100)
	struct Case {
		float dt;
		float fraction;
	};
	for (Case c : {Case{1 / 60.0f, 0.1f}, Case{1 / 30.0f, 0.2f}}) {
		// Each case starts from the same spot, 100 units short of the aim, so its one step shows
		// the fraction directly: dt 1/30 moves twice as far as 1/60.
		rig.cam.setPosition(0, 2, 0);
		rig.update(c.dt);
		EXPECT_NEAR(position().z, 100 * c.fraction, 1e-3) << "dt " << c.dt;
	}
}

TEST_F(CameraTest, ShotZeroKeepsTheUpVectorTheOthersReset) {
	rig.setTarget(ofVec3f(0, 0, 0), ofVec3f(1, 0, 0), true);
	rig.setCamShot(CamShot::Overhead);
	rig.update(1 / 60.0f);
	EXPECT_EQ(rig.up, ofVec3f(1, 0, 0));
	for (CamShot shot : {CamShot::Behind, CamShot::Side, CamShot::Front}) {
		// Dirties the up vector again so each shot must reset it itself, rather than keep the
		// previous shot's reset.
		rig.up.set(1, 0, 0);
		rig.setCamShot(shot);
		rig.update(1 / 60.0f);
		EXPECT_EQ(rig.up, ofVec3f(0, 1, 0)) << "shot " << toNumber(shot);
	}
}

TEST_F(CameraTest, NextCamPositionCyclesTheFixedShots) {
	const int overhead = toNumber(CamShot::Overhead), behind = toNumber(CamShot::Behind);
	const int side = toNumber(CamShot::Side), front = toNumber(CamShot::Front);
	// Offset shots go to the first framing too, except below it, where the count goes on.
	const int cases[][2] = {{overhead, behind},
	                        {behind, side},
	                        {side, front},
	                        {front, overhead},
	                        {toNumber(CamShot::OffsetCut), overhead},
	                        {-2, -1}};
	for (const auto& c : cases) {
		rig.setCamShot(c[0]);
		rig.nextCamPosition();
		EXPECT_EQ(rig.camShot, c[1]) << "from " << c[0];
	}
}

TEST_F(CameraTest, OffsetShotsPlaceCameraAndLookAtRelativeToTheGround) {
	height = [](float) { return 3.0f; };
	rig.setTarget(ofVec3f(10, 99, 20), ofVec3f(0, 1, 0), false);
	rig.setCamShot(CamShot::Offset);
	rig.setCamOffset(ofVec3f(1, 2, -3));
	rig.setLookAtOffset(ofVec3f(0, 1, 5));
	rig.setLookAtTargetToTarget();
	// Before any update the look-at target is the raw target plus the offset: (10, 99, 20) + (0,
	// 1, 5).
	EXPECT_EQ(rig.lookAtTarget, ofVec3f(10, 100, 25));
	settle(2000);
	// After settling, the ground of 3 replaces the target's y: (10, 3, 20) + (1, 2, -3) gives (11,
	// 5, 17), and the look-at becomes (10, 4, 25).
	EXPECT_NEAR(position().distance(ofVec3f(11, 5, 17)), 0, 1e-3);
	EXPECT_EQ(rig.lookAtTarget, ofVec3f(10, 4, 25));
	EXPECT_NEAR(rig.lookAt.distance(ofVec3f(10, 4, 25)), 0, 1e-3);

	// Immediate forms.
	rig.setTargetImmediately();
	// The immediate form uses the target's own y of 99, not the ground: 99 + 2.
	EXPECT_EQ(position(), ofVec3f(11, 101, 17));
	rig.setLookAtTargetImmediately();
	EXPECT_EQ(rig.lookAt, ofVec3f(10, 100, 25));
}

TEST_F(CameraTest, LookAtHeightLagsWhileXAndZFollowAtOnce) {
	rig.setTarget(ofVec3f(3, 10, 40), ofVec3f(0, 1, 0), true);
	rig.update(1 / 60.0f);
	EXPECT_FLOAT_EQ(rig.lookAt.x, 3);
	EXPECT_FLOAT_EQ(rig.lookAt.z, 40);
	// The look-at target's height is the target's 10 plus 2.
	EXPECT_NEAR(rig.lookAt.y, 0.6f, 1e-5); // 0.95 x 0 + 0.05 x 12
	EXPECT_EQ(rig.lookAtTarget, ofVec3f(3, 12, 40));
	// The easing is per frame: a longer frame moves it no further.
	rig.update(1 / 10.0f);
	// Second frame: 0.95 × 0.6 + 0.05 × 12, the same step as at 1/60 s.
	EXPECT_NEAR(rig.lookAt.y, 0.6f * 0.95f + 0.6f, 1e-5);
}

TEST_F(CameraTest, MouseTurnTargetHasADeadCentreAndSaturatesAtTheEdges) {
	const float w = 1400, h = 868;
	struct Case {
		ofVec2f mouse;
		ofVec2f turn;
	};
	// At a window edge the offset from the dead zone reaches 0.9 of its range; it is cubed and
	// scaled by 8 for yaw and 5 for pitch.
	const float yaw = 0.9f * 0.9f * 0.9f * 8;   // 5.832
	const float pitch = 0.9f * 0.9f * 0.9f * 5; // 3.645
	const Case cases[] = {
	        {{700, 434}, {0, 0}},
	        {{0.375f * w + 1, 0.625f * h - 1}, {0, 0}},
	        {{0.625f * w - 1, 0.375f * h + 1}, {0, 0}},
	        {{0, 434}, {yaw, 0}},
	        {{w, 434}, {-yaw, 0}},
	        {{700, 0}, {0, pitch}},
	        {{700, h}, {0, -pitch}},
	        {{w, h}, {-yaw, -pitch}},
	};
	for (const Case& c : cases) {
		ofVec2f turn = CameraManager::mouseTurnTarget(c.mouse, w, h);
		EXPECT_NEAR(turn.x, c.turn.x, 1e-3) << c.mouse;
		EXPECT_NEAR(turn.y, c.turn.y, 1e-3) << c.mouse;
	}
	// Halfway out, a cubed ramp.
	EXPECT_NEAR(CameraManager::mouseTurnTarget(ofVec2f(0.1875f * w, 434), w, h).x, 0.45f * 0.45f * 0.45f * 8, 1e-3);
}

TEST_F(CameraTest, IdleMouseLetsTheTurnSpringBackWithinItsRange) {
	rig.mouseRot.set(5.832f, -3.645f);
	float largest = 0;
	for (int i = 0; i < 1200; ++i) {
		rig.update(1 / 60.0f);
		largest = std::max(largest, std::fabs(rig.mouseRot.x));
	}
	EXPECT_NEAR(rig.mouseRot.x, 0, 0.05f);
	EXPECT_NEAR(rig.mouseRot.y, 0, 0.05f);
	// The turn springs back to zero without passing beyond the turn it started from.
	EXPECT_LE(largest, 5.832f + 1e-3);
}

TEST_F(CameraTest, TheTurnIsAppliedInTheCameraFrame) {
	// Camera level at (0, 2, -4) looking along +z at the target.
	rig.setTarget(ofVec3f(0, 0, 0), ofVec3f(0, 1, 0), false);
	rig.setLookAtOffset(ofVec3f(0, 2, 1000));
	rig.setLookAtTargetImmediately();
	rig.cam.setPosition(0, 2, -4);
	rig.mouseRot.set(4, 0);
	rig.update(1 / 60.0f);
	// Read after the update, which moves the turn itself, and converted from degrees to radians.
	float yaw = rig.mouseRot.x * static_cast<float>(M_PI) / 180;
	ofVec3f dir = rig.cam.getLookAtDir();
	// Positive yaw turns the view towards +x, which is screen left when looking along +z.
	EXPECT_NEAR(dir.x, std::sin(yaw), 2e-3);
	EXPECT_NEAR(dir.z, std::cos(yaw), 2e-3);

	rig.mouseRot.set(0, 3);
	// Zeroes the spring's speed so that the previous frame's return does not move the pitch
	// measured next.
	rig.mouseRotVel.set(0, 0);
	rig.update(1 / 60.0f);
	float pitch = rig.mouseRot.y * static_cast<float>(M_PI) / 180;
	dir = rig.cam.getLookAtDir();
	EXPECT_NEAR(dir.y, std::sin(pitch), 2e-3) << "positive pitch looks up";
}

} // namespace
