/*
 * Pins down vector behaviour that callers rely on: a 4D vector built from a smaller one gets w =
 * 0, so a translation matrix leaves it in place. Division by zero leaves components unchanged, and
 * zero or parallel inputs stay zero instead of turning into NaN. Rotations follow the right-hand
 * rule and ignore the axis length. 2D angles are signed while 3D angles are not. Vectors stream as
 * comma-separated text and parse back from the same form.
 */
#include "CoreTestSupport.h"

TEST(Vector, Vec4FromVec3HasZeroWSoMatrixTranslationIsIgnored) {
	ofVec4f v(ofVec3f(1, 2, 3));
	EXPECT_EQ(v.w, 0.0f);
	EXPECT_EQ(ofVec4f(ofVec2f(1, 2)).w, 0.0f);

	ofMatrix4x4 t = ofMatrix4x4::newTranslationMatrix(10, 20, 30);
	// With w = 0 the translation row adds nothing, so (1, 2, 3, 0) comes back unchanged, while the
	// 3D product below picks up the (10, 20, 30) offset.
	ofVec4f moved = v * t;
	EXPECT_EQ(moved, ofVec4f(1, 2, 3, 0));
	EXPECT_TRUE(VecNear(ofVec3f(1, 2, 3) * t, ofVec3f(11, 22, 33)));
}

TEST(Vector, DivisionByZeroLeavesComponentsUnchanged) {
	ofVec3f v(2, 4, 6);
	EXPECT_EQ(v / 0.0f, v);
	// Only the component with a zero divisor is skipped: 2/2 = 1, 4/0 keeps 4, and 6/3 = 2.
	EXPECT_EQ(v / ofVec3f(2, 0, 3), ofVec3f(1, 4, 2));
	ofVec3f w = v;
	w /= 0.0f;
	EXPECT_EQ(w, v);
	EXPECT_EQ(ofVec2f(3, 5) / ofVec2f(0, 5), ofVec2f(3, 1));
	EXPECT_EQ(ofVec4f(1, 2, 3, 4) / 0.0f, ofVec4f(1, 2, 3, 4));
}

TEST(Vector, ScalarOperatorsApplyToEveryComponent) {
	EXPECT_EQ(ofVec3f(1, 2, 3) + 1.0f, ofVec3f(2, 3, 4));
	EXPECT_EQ(2.0f * ofVec3f(1, 2, 3), ofVec3f(2, 4, 6));
	EXPECT_EQ(ofVec2f(1, 2) - 1.0f, ofVec2f(0, 1));
}

TEST(Vector, ZeroVectorsStayZeroThroughNormalizeScaleAndPerpendicular) {
	ofVec3f zero;
	EXPECT_EQ(zero.getNormalized(), ofVec3f(0, 0, 0));
	EXPECT_EQ(zero.getScaled(5), ofVec3f(0, 0, 0));
	// Parallel inputs have a zero cross product, and the expected perpendicular is the zero
	// vector.
	EXPECT_EQ(ofVec3f(1, 0, 0).getPerpendicular(ofVec3f(2, 0, 0)), ofVec3f(0, 0, 0));
	EXPECT_EQ(ofVec2f().getPerpendicular(), ofVec2f(0, 0));
	ofVec3f n = zero;
	n.normalize();
	EXPECT_FALSE(std::isnan(n.x));
}

TEST(Vector, LimitOnlyShrinks) {
	// (3, 4, 0) has length 5, so limiting it to 1 divides by 5 and gives (0.6, 0.8, 0); (0.3, 0.4,
	// 0) has length 0.5 and is returned as it is.
	EXPECT_TRUE(VecNear(ofVec3f(3, 4, 0).getLimited(1), ofVec3f(0.6f, 0.8f, 0)));
	EXPECT_EQ(ofVec3f(0.3f, 0.4f, 0).getLimited(1), ofVec3f(0.3f, 0.4f, 0));
	EXPECT_EQ(ofVec3f().getLimited(1), ofVec3f());
}

TEST(Vector, CrossAndPerpendicularAreRightHanded) {
	EXPECT_EQ(ofVec3f(1, 0, 0).getCrossed(ofVec3f(0, 1, 0)), ofVec3f(0, 0, 1));
	// (2,0,0) × (0,3,0) = (0,0,6), and the perpendicular is that cross product normalised to
	// length 1.
	EXPECT_TRUE(VecNear(ofVec3f(2, 0, 0).getPerpendicular(ofVec3f(0, 3, 0)), ofVec3f(0, 0, 1)));
	// 2D perpendicular is normalized (-y, x).
	ofVec2f p = ofVec2f(0, 2).getPerpendicular();
	EXPECT_NEAR(p.x, -1.0f, 1e-6f);
	EXPECT_NEAR(p.y, 0.0f, 1e-6f);
}

TEST(Vector, RotateAboutAxisFollowsRightHandRuleWhateverTheAxisLength) {
	struct Case {
		ofVec3f v;
		float angle;
		ofVec3f axis;
		ofVec3f expected;
	} cases[] = {
	        {{1, 0, 0}, 90, {0, 0, 1}, {0, 1, 0}},
	        {{1, 0, 0}, 90, {0, 0, 7}, {0, 1, 0}},
	        {{0, 1, 0}, 90, {1, 0, 0}, {0, 0, 1}},
	        {{0, 0, 1}, 90, {0, 1, 0}, {1, 0, 0}},
	        {{1, 0, 0}, -90, {0, 0, 1}, {0, -1, 0}},
	        // A zero axis degenerates to scaling by cos(angle).
	        {{2, 4, 6}, 60, {0, 0, 0}, {1, 2, 3}},
	};
	// Each case goes through both the copying getRotated and the in-place rotate, and the two must
	// agree.
	for (const Case& c : cases) {
		// The trace relies on ofVec3f's stream operator, so a failing case prints its inputs.
		SCOPED_TRACE(::testing::Message() << "v=" << c.v << " angle=" << c.angle << " axis=" << c.axis);
		EXPECT_TRUE(VecNear(c.v.getRotated(c.angle, c.axis), c.expected));
		ofVec3f inPlace = c.v;
		inPlace.rotate(c.angle, c.axis);
		EXPECT_TRUE(VecNear(inPlace, c.expected));
	}
}

TEST(Vector, RotateAboutPivot) {
	// Relative to the pivot (1,1,0) the point is (1,0,0); turning that by 90 degrees about z gives
	// (0,1,0), and adding the pivot back gives (1,2,0). The 2D overload must land on the same
	// point.
	EXPECT_TRUE(VecNear(ofVec3f(2, 1, 0).getRotated(90, ofVec3f(1, 1, 0), ofVec3f(0, 0, 1)), ofVec3f(1, 2, 0)));
	EXPECT_TRUE(VecNear(ofVec3f(ofVec2f(2, 1).getRotated(90, ofVec2f(1, 1))), ofVec3f(1, 2, 0)));
}

TEST(Vector, EulerRotateAppliesZThenYThenX) {
	// Z by 90 takes X to Y; X by 90 then takes Y to Z. The other order would leave X on X.
	EXPECT_TRUE(VecNear(ofVec3f(1, 0, 0).getRotated(90, 0, 90), ofVec3f(0, 0, 1)));
	// Y by 90 takes Z to X; Z by 90 applied first leaves Z alone.
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 1).getRotated(0, 90, 90), ofVec3f(1, 0, 0)));
}

TEST(Vector, AnglesIn2DAreSignedAndIn3DUnsigned) {
	EXPECT_NEAR(ofVec2f(1, 0).angle(ofVec2f(0, 1)), 90.0f, 1e-4f);
	EXPECT_NEAR(ofVec2f(1, 0).angle(ofVec2f(0, -1)), -90.0f, 1e-4f);
	EXPECT_NEAR(ofVec3f(1, 0, 0).angle(ofVec3f(0, -1, 0)), 90.0f, 1e-4f);
	EXPECT_NEAR(ofVec3f(1, 0, 0).angle(ofVec3f(-1, 0, 0)), 180.0f, 1e-4f);
	// Zero vectors normalize to zero: acos(0).
	EXPECT_NEAR(ofVec3f().angle(ofVec3f(1, 0, 0)), 90.0f, 1e-4f);
}

TEST(Vector, InterpolateMiddleAndMapping) {
	// The amount is not clamped, so 2 extrapolates to twice the target.
	EXPECT_EQ(ofVec3f(0, 0, 0).getInterpolated(ofVec3f(10, 20, 30), 2.0f), ofVec3f(20, 40, 60));
	EXPECT_EQ(ofVec3f(0, 0, 0).getMiddle(ofVec3f(2, 4, 6)), ofVec3f(1, 2, 3));
	// The result is origin + x·vx + y·vy + z·vz: (10,0,0) + 1·(0,1,0) + 2·(-1,0,0) + 3·(0,0,2) =
	// (8,1,6).
	EXPECT_EQ(ofVec3f(1, 2, 3).getMapped(ofVec3f(10, 0, 0), ofVec3f(0, 1, 0), ofVec3f(-1, 0, 0), ofVec3f(0, 0, 2)),
	          ofVec3f(8, 1, 6));
	// match accepts a difference of 0.00001 but rejects one of 0.001.
	EXPECT_TRUE(ofVec3f(1, 2, 3).match(ofVec3f(1.00001f, 2, 3)));
	EXPECT_FALSE(ofVec3f(1, 2, 3).match(ofVec3f(1.001f, 2, 3)));
}

TEST(Vector, StreamsAsCommaSeparatedComponents) {
	std::ostringstream out;
	out << ofVec3f(1, 2.5f, -3);
	// Whole-number components print without a decimal point.
	EXPECT_EQ(out.str(), "1, 2.5, -3");
	std::istringstream in("4, 5.5, 6");
	ofVec3f v;
	in >> v;
	// Parsing reads back the same comma-separated form that output writes.
	EXPECT_EQ(v, ofVec3f(4, 5.5f, 6));
}
