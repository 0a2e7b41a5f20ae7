// The animated bone: targets from open percentages and motion curves, easing, which axes turn the
// bone, and bones that cannot be turned.
#include <gtest/gtest.h>

#include <cmath>

#include "HeadBone.h"
#include "ofxFBXBone.h"
#include "TestSupport.h"
#include "ExpectNear.h"

namespace {

using kelvory_test::kDt;
constexpr float kPi = 3.14159265f;

// A bone below a turned parent, itself turned at attach time.
class HeadBoneTest : public ::testing::Test {
protected:
	void SetUp() override {
		parent.setOrientation(ofQuaternion(20, ofVec3f(0, 1, 0)));
		bone.setParent(parent);
		bone.setOrientation(ofQuaternion(30, ofVec3f(0, 0, 1)));
		start = bone.getOrientationQuat();
		head.setBone(&bone);
	}

	// The axis follows its curve and reaches its target in one frame.
	HeadAnimationAxis& animated(BoneAxis i, float open, float close) {
		head.setMinMaxAbsAngles(i, open, close);
		HeadAnimationAxis& a = head.axis(i);
		a.bEnabled = true;
		a.bAnimate = true;
		a.speed = 1;
		return a;
	}

	// Where a quaternion sends a probe vector: compares rotations, not representations.
	static ofVec3f turn(const ofQuaternion& q) { return q * ofVec3f(0.3f, 0.5f, 0.8f); }

	ofxFBXBone parent;
	ofxFBXBone bone;
	ofQuaternion start;
	HeadBone head{"jaw"};
};

using kelvory_test::expectNear;

TEST_F(HeadBoneTest, TargetFollowsTheCurveScaledByTheOpenPercentage) {
	struct Case {
		MotionCurve motionType;
		float clock;
		float openPct;
		float angle;
	};
	// Closed at 5 degrees, open at 45: curve -1 rests at 5, curve +1 reaches 5 + 40 * openPct.
	const Case cases[] = {
	        {MotionCurve::Sin, kPi / 2, 0.0f, 5},
	        {MotionCurve::Sin, -kPi / 2, 0.0f, 5},
	        {MotionCurve::Sin, 0, 0.0f, 5},
	        {MotionCurve::Sin, kPi / 2, 0.5f, 25},
	        {MotionCurve::Sin, 0, 0.5f, 15},
	        {MotionCurve::Sin, -kPi / 2, 0.5f, 5},
	        {MotionCurve::Sin, kPi / 2, 1.0f, 45},
	        {MotionCurve::Sin, 0, 1.0f, 25},
	        {MotionCurve::Sin, -kPi / 2, 1.0f, 5},
	        {MotionCurve::Cos, 0, 1.0f, 45},
	        {MotionCurve::Cos, kPi, 1.0f, 5}, // cos
	        {MotionCurve::CosSin, kPi / 4, 1.0f, 35},
	        {MotionCurve::CosSin, -kPi / 4, 1.0f, 15},         // cos * sin = +-0.5
	        {MotionCurve::CosPhase, 0, 0.5f, 25},              // cos(3t + sin 3t) = 1 at 0
	        {static_cast<MotionCurve>(99), kPi / 2, 1.0f, 45}, // unknown types are sin
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message()
		             << "type " << static_cast<int>(c.motionType) << " clock " << c.clock << " open " << c.openPct);
		bone.setOrientation(start);
		HeadBone b("jaw");
		b.setBone(&bone);
		b.setMinMaxAbsAngles(BoneAxis::X, 45, 5);
		b.axis(BoneAxis::X).bEnabled = true;
		b.axis(BoneAxis::X).bAnimate = true;
		b.axis(BoneAxis::X).speed = 1;
		b.axis(BoneAxis::X).motionType = c.motionType;
		b.setOpenPct(BoneAxis::X, c.openPct);
		b.timeOffset = c.clock;
		b.update(kDt);
		const float expected = c.angle;
		EXPECT_NEAR(b.axis(BoneAxis::X).target, expected, 1e-3f);
		EXPECT_NEAR(b.axis(BoneAxis::X).current, expected, 1e-3f);
		expectNear(turn(bone.getOrientationQuat()), turn(start * ofQuaternion(expected, ofVec3f(1, 0, 0))), 1e-4f);
	}
}

TEST_F(HeadBoneTest, AnglesEaseTheShortWayRound) {
	struct Case {
		float current, target, speed, expected;
	};
	const Case cases[] = {
	        {0, 90, 0.5f, 45},    // plain easing, half way
	        {0, 90, 0.1f, 9},     // the default rate
	        {0, 350, 0.5f, -5},   // 350 above is 10 below
	        {350, 10, 0.5f, 360}, // across 0, not wrapped back into range
	        {-170, 170, 1.0f, -190},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target);
		HeadAnimationAxis& a = head.axis(BoneAxis::Y);
		a.bEnabled = true;
		a.current = c.current;
		a.target = c.target;
		a.speed = c.speed;
		head.update(kDt);
		EXPECT_NEAR(a.current, c.expected, 1e-3f);
		EXPECT_EQ(a.target, c.target) << "a still axis keeps its target";
	}
}

TEST_F(HeadBoneTest, DisabledAxesKeepTheirValuesAndStayOutOfTheRotation) {
	HeadAnimationAxis& x = animated(BoneAxis::X, 40, 0);
	x.bEnabled = false;
	x.current = 12;
	head.setOpenPct(BoneAxis::X, 0.8f);
	EXPECT_EQ(head.getOpenPct(BoneAxis::X), 0) << "a disabled axis ignores open percentages";

	HeadAnimationAxis& y = head.axis(BoneAxis::Y);
	y.bEnabled = true;
	y.current = y.target = 25;
	head.timeOffset = kPi / 2;
	head.update(kDt);
	EXPECT_EQ(x.current, 12);
	EXPECT_EQ(x.target, 0);
	expectNear(turn(bone.getOrientationQuat()), turn(start * ofQuaternion(25, ofVec3f(0, 1, 0))), 1e-4f);

	// Enabled later, the axis starts from where it was.
	x.bEnabled = true;
	EXPECT_EQ(head.getOpenPct(BoneAxis::X), 0);
	head.setOpenPct(BoneAxis::X, 0.5f);
	EXPECT_EQ(head.getOpenPct(BoneAxis::X), 0.5f);
	head.update(kDt);
	EXPECT_NEAR(x.current, 20, 1e-3f);
}

TEST_F(HeadBoneTest, AxesComposeXThenYThenZOnTheAttachOrientationWithoutAccumulating) {
	const float angles[3] = {10, 20, 30};
	const ofVec3f dirs[3] = {ofVec3f(1, 0, 0), ofVec3f(0, 1, 0), ofVec3f(0, 0, 1)};
	for (int i = 0; i < 3; ++i) {
		head.axes[i].bEnabled = true;
		head.axes[i].current = head.axes[i].target = angles[i];
	}
	const ofQuaternion expected = start * ofQuaternion(angles[0], dirs[0]) * ofQuaternion(angles[1], dirs[1]) *
	                              ofQuaternion(angles[2], dirs[2]);
	for (int frame = 0; frame < 3; ++frame) {
		head.update(kDt);
		expectNear(turn(bone.getOrientationQuat()), turn(expected), 1e-4f);
	}
	// The global orientation holds the parent's turn below the bone's own.
	expectNear(turn(bone.getGlobalOrientation()), turn(expected * parent.getGlobalOrientation()), 1e-4f);
}

TEST_F(HeadBoneTest, BonesThatCannotTurnAreLeftAlone) {
	// Every driven axis at 0: the bone keeps whatever it was last given.
	const ofQuaternion moved(50, ofVec3f(1, 0, 0));
	bone.setOrientation(moved);
	head.axis(BoneAxis::X).bEnabled = true;
	head.axis(BoneAxis::Z).bEnabled = true;
	head.update(kDt);
	expectNear(turn(bone.getOrientationQuat()), turn(moved), 1e-4f);

	// A root bone is never turned.
	ofxFBXBone root;
	root.setOrientation(moved);
	HeadBone rootHead("neck");
	rootHead.setBone(&root);
	rootHead.axis(BoneAxis::X).bEnabled = true;
	rootHead.axis(BoneAxis::X).current = rootHead.axis(BoneAxis::X).target = 30;
	rootHead.update(kDt);
	expectNear(turn(root.getOrientationQuat()), turn(moved), 1e-4f);

	// A bone the model lacks: nothing is read or written, and nothing moves.
	HeadBone missing("left_lid");
	missing.setBone(nullptr);
	EXPECT_EQ(missing.bone, nullptr);
	missing.axis(BoneAxis::X).bEnabled = true;
	missing.axis(BoneAxis::X).target = 30;
	missing.update(kDt);
	EXPECT_EQ(missing.axis(BoneAxis::X).current, 0);
}

TEST(HeadBone, StartsDisabledOnXYZWithAClockInItsRange) {
	for (int i = 0; i < 50; ++i) {
		HeadBone b("neck");
		EXPECT_EQ(b.name, "neck");
		EXPECT_EQ(b.bone, nullptr);
		ASSERT_EQ(b.axes.size(), 3u);
		EXPECT_EQ(b.axis(BoneAxis::X).axis, ofVec3f(1, 0, 0));
		EXPECT_EQ(b.axis(BoneAxis::Y).axis, ofVec3f(0, 1, 0));
		EXPECT_EQ(b.axis(BoneAxis::Z).axis, ofVec3f(0, 0, 1));
		for (const HeadAnimationAxis& a : b.axes) {
			EXPECT_FALSE(a.bEnabled);
			EXPECT_FALSE(a.bAnimate);
			EXPECT_EQ(a.minAngle, 10);
			EXPECT_EQ(a.maxAngle, 0);
			EXPECT_EQ(a.speed, 0.1f);
		}
		EXPECT_LE(b.timeOffset, 0);
		EXPECT_GE(b.timeOffset, -4944);
	}
}

TEST(HeadBone, AngleSettersTouchOnlyTheirAxisAndIgnoreBadIndices) {
	HeadBone b("jaw");
	b.setMinMaxAbsAngles(BoneAxis::Y, 30, -5);
	b.setMinMaxAngles(BoneAxis::Z, 12, 3);
	EXPECT_EQ(b.getAbsOpenAngle(BoneAxis::Y), 30);
	EXPECT_EQ(b.getAbsCloseAngle(BoneAxis::Y), -5);
	EXPECT_EQ(b.axis(BoneAxis::Y).minAngle, 30);
	EXPECT_EQ(b.axis(BoneAxis::Y).maxAngle, -5);
	EXPECT_EQ(b.axis(BoneAxis::Z).minAngle, 12);
	EXPECT_EQ(b.axis(BoneAxis::Z).maxAngle, 3);
	EXPECT_EQ(b.getAbsOpenAngle(BoneAxis::Z), 10) << "setMinMaxAngles leaves the reference angles";
	EXPECT_EQ(b.axis(BoneAxis::X).minAngle, 10);
	for (int number : {-1, 3, 100}) {
		const BoneAxis bad = static_cast<BoneAxis>(number); // no axis has these numbers
		b.setMinMaxAbsAngles(bad, 1, 2);
		b.setMinMaxAngles(bad, 1, 2);
		b.setOpenPct(bad, 1);
		EXPECT_EQ(b.getAbsOpenAngle(bad), 0);
		EXPECT_EQ(b.getOpenPct(bad), 0);
	}
}

} // namespace
