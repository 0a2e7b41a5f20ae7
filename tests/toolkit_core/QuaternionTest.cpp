#include "CoreTestSupport.h"

TEST(Quaternion, ProductAppliesLeftOperandFirst) {
	const ofQuaternion qs[] = {
	        ofQuaternion(90, Z),
	        ofQuaternion(90, X),
	        ofQuaternion(-35, ofVec3f(1, 2, 3)),
	        ofQuaternion(170, ofVec3f(0, 1, 1)),
	};
	const ofVec3f vs[] = {ofVec3f(1, 0, 0), ofVec3f(0.3f, -2, 5)};
	for (const ofQuaternion& a : qs)
		for (const ofQuaternion& b : qs)
			for (const ofVec3f& v : vs) {
				SCOPED_TRACE(::testing::Message() << "a=" << a << " b=" << b << " v=" << v);
				EXPECT_TRUE(VecNear((a * b) * v, b * (a * v)));
				ofQuaternion c = a;
				c *= b;
				EXPECT_TRUE(VecNear(c * v, b * (a * v)));
			}
	// Concretely: Z by 90 then X by 90 takes X to Z; the reverse order takes X to Y.
	EXPECT_TRUE(VecNear((ofQuaternion(90, Z) * ofQuaternion(90, X)) * X, Z));
	EXPECT_TRUE(VecNear((ofQuaternion(90, X) * ofQuaternion(90, Z)) * X, Y));
}

TEST(Quaternion, AxisAngleNormalizesTheAxisAndTreatsATinyAxisAsIdentity) {
	ofQuaternion q(90, ofVec3f(0, 0, 5));
	EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
	EXPECT_TRUE(VecNear(q * X, Y));
	EXPECT_TRUE(ofQuaternion(45, ofVec3f(0, 0, 1e-8f)).zeroRotation());
	EXPECT_TRUE(ofQuaternion().zeroRotation());
}

TEST(Quaternion, ThreeAxisFormAppliesAxesInTheOrderGiven) {
	ofQuaternion q(90, X, 90, Z, 0, Y);
	// X by 90 takes Z to -Y, then Z by 90 takes -Y to X.
	EXPECT_TRUE(VecNear(q * Z, X));
}

TEST(Quaternion, MakeRotateBetweenVectorsTakesFromToTo) {
	struct Case {
		ofVec3f from, to;
	} cases[] = {
	        {{1, 0, 0}, {0, 1, 0}},
	        {{3, 0, 0}, {0, 0, 0.5f}},
	        {{1, 2, 3}, {-2, 0.5f, 1}},
	        {{1, 1, 0}, {1, 1, 0}},
	        // Opposite directions, one for each choice of perpendicular axis.
	        {{1, 0, 0}, {-1, 0, 0}},
	        {{0, 2, 0}, {0, -1, 0}},
	        {{0.7f, 0.7f, 0.141f}, {-0.7f, -0.7f, -0.141f}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "from=" << c.from << " to=" << c.to);
		ofQuaternion q;
		q.makeRotate(c.from, c.to);
		EXPECT_NEAR(q.length(), 1.0f, 1e-4f);
		EXPECT_TRUE(VecNear(q * c.from.getNormalized(), c.to.getNormalized()));
		ofMatrix4x4 m;
		m.makeRotationMatrix(c.from, c.to);
		EXPECT_TRUE(VecNear(c.from.getNormalized() * m, c.to.getNormalized()));
	}
}

TEST(Quaternion, MakeRotateWithAZeroVectorIsANonUnitIdentity) {
	ofQuaternion q;
	q.makeRotate(ofVec3f(0, 0, 0), ofVec3f(0, 1, 0));
	EXPECT_TRUE(q.asVec4().match(ofVec4f(0, 0, 0, std::sqrt(0.5f)), 1e-6f));
	EXPECT_NEAR(q.length(), 0.7071f, 1e-4f);
	// Still acts as identity on matrices (the conversion divides by the norm).
	ofMatrix4x4 m;
	m.makeRotationMatrix(q);
	EXPECT_TRUE(MatNear(m, ofMatrix4x4()));
}

TEST(Quaternion, GetRotateReturnsDegreesAndUnitAxis) {
	float angle;
	ofVec3f axis;
	ofQuaternion(120, ofVec3f(0, 0, 2)).getRotate(angle, axis);
	EXPECT_NEAR(angle, 120.0f, 1e-3f);
	EXPECT_TRUE(VecNear(axis, Z));
	ofQuaternion().getRotate(angle, axis);
	EXPECT_EQ(angle, 0.0f);
	EXPECT_EQ(axis, Z);
}

TEST(Quaternion, InverseAndConjugate) {
	ofQuaternion q(70, ofVec3f(1, -1, 2));
	EXPECT_TRUE(VecNear(q.inverse() * (q * ofVec3f(3, 4, 5)), ofVec3f(3, 4, 5)));
	ofQuaternion scaled = q * 2.0f;
	EXPECT_TRUE(QuatSameRotation(scaled.inverse() * 2.0f, q.conj()));
}

TEST(Quaternion, SlerpEndsMidpointAndShortestPath) {
	ofQuaternion from, to(90, Z), q;
	q.slerp(0, from, to);
	EXPECT_TRUE(QuatSameRotation(q, from));
	q.slerp(1, from, to);
	EXPECT_TRUE(QuatSameRotation(q, to));
	q.slerp(0.5f, from, to);
	EXPECT_TRUE(QuatSameRotation(q, ofQuaternion(45, Z)));
	// The negated target is the same rotation: still the short way round.
	q.slerp(0.5f, from, -to);
	EXPECT_TRUE(QuatSameRotation(q, ofQuaternion(45, Z)));
	// Nearly equal inputs take the linear path without dividing by zero.
	q.slerp(0.5f, from, from);
	EXPECT_TRUE(QuatSameRotation(q, from));
}

TEST(Quaternion, EulerRoundTripsWithTheNodeOrder) {
	// getEuler inverts ofQuaternion(x, X, z, Z, y, Y), away from attitude +-90.
	const ofVec3f eulers[] = {{0, 0, 0}, {10, 20, 30}, {-45, 60, 15}, {170, -100, 80}, {30, 179, -85}, {0, 0, -60}};
	for (const ofVec3f& e : eulers) {
		SCOPED_TRACE(::testing::Message() << "euler=" << e);
		ofQuaternion q(e.x, X, e.z, Z, e.y, Y);
		EXPECT_TRUE(VecNear(q.getEuler(), e, 1e-2f));
	}
}

TEST(Quaternion, EulerAtTheAttitudeSingularityPutsEverythingInHeading) {
	ofVec3f e = ofQuaternion(90, Z).getEuler();
	EXPECT_NEAR(e.z, 90.0f, 1e-3f);
	EXPECT_NEAR(e.x, 0.0f, 1e-3f);
	e = ofQuaternion(-90, Z).getEuler();
	EXPECT_NEAR(e.z, -90.0f, 1e-3f);
}

TEST(Quaternion, MatrixConversionRoundTrips) {
	ofQuaternion q(33, ofVec3f(2, -1, 0.5f));
	ofMatrix4x4 m;
	q.get(m);
	ofQuaternion back;
	back.set(m);
	EXPECT_TRUE(QuatSameRotation(back, q));
	// Large angles exercise the negative-trace branch of the extraction.
	for (float angle : {179.0f, 180.0f, -170.0f}) {
		for (const ofVec3f& axis : {X, Y, Z, ofVec3f(1, 1, 1)}) {
			ofQuaternion big(angle, axis);
			EXPECT_TRUE(QuatSameRotation(ofMatrix4x4(big).getRotate(), big)) << angle << " about " << axis;
		}
	}
}

TEST(Quaternion, StreamsAsXyzw) {
	std::ostringstream out;
	out << ofQuaternion(1, 2, 3, 4);
	EXPECT_EQ(out.str(), "1, 2, 3, 4");
}
