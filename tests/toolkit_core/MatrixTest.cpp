/*
 * Tests the conventions of ofMatrix4x4. Translation sits in elements 12 to 14. A row vector on the
 * left is the normal transform, and M * v works as the transpose of that. In a product the left
 * operand is applied first. It then checks the post- and pre-multiplying helpers, inversion and
 * singular input, decomposition into translation, rotation and scale, and the look-at and
 * projection builders with their getters. trs builds the usual scale, rotate, translate matrix
 * used by several tests.
 */
#include "CoreTestSupport.h"

namespace {

// Because v * (S*R*T) = ((v*S)*R)*T, a vector is scaled first, then rotated, then moved.
ofMatrix4x4 trs(const ofVec3f& s, const ofQuaternion& r, const ofVec3f& t) {
	return ofMatrix4x4::newScaleMatrix(s) * ofMatrix4x4::newRotationMatrix(r) * ofMatrix4x4::newTranslationMatrix(t);
}
} // namespace

TEST(Matrix, TranslationLivesInElementsTwelveToFourteen) {
	ofMatrix4x4 t = ofMatrix4x4::newTranslationMatrix(1, 2, 3);
	EXPECT_EQ(t.getPtr()[12], 1.0f);
	EXPECT_EQ(t.getPtr()[13], 2.0f);
	EXPECT_EQ(t.getPtr()[14], 3.0f);
	// Row 3, column 0 is the same element as getPtr()[12].
	EXPECT_EQ(t(3, 0), 1.0f);
	EXPECT_EQ(t.getTranslation(), ofVec3f(1, 2, 3));
	// The 16-float constructor takes rows.
	ofMatrix4x4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
	// The constructor fills rows, so the 4th argument is at (0,3) and the 13th at (3,0).
	EXPECT_EQ(m(0, 3), 4.0f);
	EXPECT_EQ(m(3, 0), 13.0f);
}

TEST(Matrix, RowVectorTimesMatrixIsTheTransformAndMatrixTimesVectorIsTheTransposedOne) {
	ofMatrix4x4 t = ofMatrix4x4::newTranslationMatrix(1, 2, 3);
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * t, ofVec3f(1, 2, 3)));
	// M * v treats v as a column: the translation row ends up in the divisor.
	EXPECT_TRUE(VecNear(t * ofVec3f(0, 0, 0), ofVec3f(0, 0, 0)));
	// With v as the column (1,0,0,1), row 0 gives x = 1, and row 3, (1,2,3,1), gives w = 1 + 1 =
	// 2. Dividing gives x = 0.5.
	EXPECT_TRUE(VecNear(t * ofVec3f(1, 0, 0), ofVec3f(0.5f, 0, 0)));

	ofMatrix4x4 m = trs(ofVec3f(2, 3, 4), ofQuaternion(25, ofVec3f(1, 1, 0)), ofVec3f(5, -6, 7));
	ofVec3f v(0.5f, -1, 2);
	// This holds for a general matrix too, not only for a plain translation.
	EXPECT_TRUE(VecNear(m * v, v * ofMatrix4x4::getTransposedOf(m)));
	ofVec4f v4(0.5f, -1, 2, 1);
	EXPECT_TRUE(ofVec4f(m * v4).match(v4 * ofMatrix4x4::getTransposedOf(m), 1e-4f));
}

TEST(Matrix, ProductAppliesLeftOperandFirst) {
	ofMatrix4x4 s = ofMatrix4x4::newScaleMatrix(2, 2, 2);
	ofMatrix4x4 r = ofMatrix4x4::newRotationMatrix(90, Z);
	ofMatrix4x4 t = ofMatrix4x4::newTranslationMatrix(10, 0, 0);
	// With s*r*t, X becomes (2,0,0), then (0,2,0), then (10,2,0). With t*r*s, X becomes (11,0,0),
	// then (0,11,0), then (0,22,0).
	EXPECT_TRUE(VecNear(X * (s * r * t), ofVec3f(10, 2, 0)));
	EXPECT_TRUE(VecNear(X * (t * r * s), ofVec3f(0, 22, 0)));
	ofVec3f v(1, -2, 3);
	EXPECT_TRUE(VecNear(v * (r * t), (v * r) * t));

	ofMatrix4x4 post = r, pre = r;
	// postMult(t) gives r*t, so t acts after r; preMult(t) gives t*r, and *= behaves like
	// postMult.
	post.postMult(t);
	pre.preMult(t);
	EXPECT_TRUE(MatNear(post, r * t));
	EXPECT_TRUE(MatNear(pre, t * r));
	ofMatrix4x4 times = r;
	times *= t;
	EXPECT_TRUE(MatNear(times, r * t));
}

TEST(Matrix, RotationMatchesGlRotateDirection) {
	// Rotation is counter-clockwise about the axis, so 90 degrees about Z takes X to Y.
	EXPECT_TRUE(VecNear(X * ofMatrix4x4::newRotationMatrix(90, Z), Y));
	EXPECT_TRUE(VecNear(Y * ofMatrix4x4::newRotationMatrix(90, X), Z));
	EXPECT_TRUE(VecNear(Z * ofMatrix4x4::newRotationMatrix(90, 0, 1, 0), X));
	// The three-axis form applies its axes in order.
	EXPECT_TRUE(VecNear(Z * ofMatrix4x4::newRotationMatrix(90, X, 90, Z, 0, Y), X));
}

TEST(Matrix, TranslateRotateScalePostMultiplyAndGlFormsPreMultiply) {
	struct Case {
		const char* name;
		void (*apply)(ofMatrix4x4&);
		ofVec3f originGoesTo;
	} cases[] = {
	        // Post: applied after the existing 90-degree turn, in world space.
	        {"translate", [](ofMatrix4x4& m) { m.translate(1, 0, 0); }, {1, 0, 0}},
	        {"postMultTranslate", [](ofMatrix4x4& m) { m.postMultTranslate(ofVec3f(1, 0, 0)); }, {1, 0, 0}},
	        // Pre: applied first, in the local frame, so it gets turned too.
	        {"glTranslate", [](ofMatrix4x4& m) { m.glTranslate(1, 0, 0); }, {0, 1, 0}},
	        {"preMultTranslate", [](ofMatrix4x4& m) { m.preMultTranslate(ofVec3f(1, 0, 0)); }, {0, 1, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ofMatrix4x4 m = ofMatrix4x4::newRotationMatrix(90, Z);
		c.apply(m);
		EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * m, c.originGoesTo));
	}

	ofMatrix4x4 moved = ofMatrix4x4::newTranslationMatrix(1, 0, 0);
	// rotate acts after the translation, so the origin goes to (1,0,0) and is then turned to Y.
	// glRotate acts first, so the origin stays put and then moves to X.
	moved.rotate(90, 0, 0, 1);
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * moved, Y));
	ofMatrix4x4 local = ofMatrix4x4::newTranslationMatrix(1, 0, 0);
	local.glRotate(90, 0, 0, 1);
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * local, X));
	ofMatrix4x4 scaled = ofMatrix4x4::newTranslationMatrix(1, 0, 0);
	scaled.scale(3, 3, 3);
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * scaled, ofVec3f(3, 0, 0)));
	ofMatrix4x4 glScaled = ofMatrix4x4::newTranslationMatrix(1, 0, 0);
	glScaled.glScale(3, 3, 3);
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * glScaled, ofVec3f(1, 0, 0)));
}

TEST(Matrix, InverseOfAffineAndProjectiveMatrices) {
	ofMatrix4x4 perspective;
	perspective.makePerspectiveMatrix(60, 1.5, 1, 100);
	// The last case has a non-zero last column, so the matrix is projective, not affine. Each case
	// must give the identity from both m * inv and inv * m.
	const ofMatrix4x4 cases[] = {
	        ofMatrix4x4(),
	        trs(ofVec3f(2, 3, 4), ofQuaternion(30, ofVec3f(1, 2, 3)), ofVec3f(5, 6, 7)),
	        trs(ofVec3f(-1, 0.5f, 2), ofQuaternion(-120, Y), ofVec3f(0, -3, 1)),
	        perspective,
	        ofMatrix4x4(2, 0, 0, 0.1f, 0, 3, 0, 0.2f, 0, 0, 4, 0.3f, 1, 2, 3, 1),
	};
	for (const ofMatrix4x4& m : cases) {
		SCOPED_TRACE(::testing::Message() << "\n" << m);
		ofMatrix4x4 inv;
		EXPECT_TRUE(inv.makeInvertOf(m));
		EXPECT_TRUE(MatNear(m * inv, ofMatrix4x4(), 1e-4f));
		EXPECT_TRUE(MatNear(inv * m, ofMatrix4x4(), 1e-4f));
		EXPECT_TRUE(MatNear(m.getInverse(), inv));
	}
	// Inverting in place.
	ofMatrix4x4 m = trs(ofVec3f(2, 2, 2), ofQuaternion(40, X), ofVec3f(1, 2, 3));
	ofMatrix4x4 expected = m.getInverse();
	// The source and the target are the same object, and the result must still equal the inverse
	// taken from a copy.
	m.makeInvertOf(m);
	EXPECT_TRUE(MatNear(m, expected));
}

TEST(Matrix, SingularProjectiveMatrixReportsFailure) {
	// Row 3 is all zeros, so the determinant is zero and makeInvertOf returns false.
	ofMatrix4x4 singular(1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
	ofMatrix4x4 inv;
	EXPECT_FALSE(inv.makeInvertOf(singular));
}

TEST(Matrix, DecomposeRecoversTranslationRotationAndScale) {
	struct Case {
		ofVec3f scale;
		ofQuaternion rotation;
		ofVec3f translation;
	} cases[] = {
	        {{1, 1, 1}, ofQuaternion(), {0, 0, 0}},
	        {{2, 3, 4}, ofQuaternion(30, ofVec3f(1, 2, 3)), {5, 6, 7}},
	        {{0.5f, 0.5f, 0.5f}, ofQuaternion(170, ofVec3f(0, 1, 0)), {-1, 0, 2}},
	        {{1, 10, 1}, ofQuaternion(-60, ofVec3f(1, 0, 0)), {0, 0, -50}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "scale=" << c.scale << " rotation=" << c.rotation);
		ofMatrix4x4 m = trs(c.scale, c.rotation, c.translation);
		ofVec3f t, s;
		ofQuaternion r, so;
		// For a plain scale, rotate, translate matrix, the scale orientation comes back as no
		// rotation. Rotations are compared as rotations, because q and -q stand for the same turn.
		m.decompose(t, r, s, so);
		EXPECT_TRUE(VecNear(t, c.translation));
		EXPECT_TRUE(VecNear(s, c.scale, 1e-3f));
		EXPECT_TRUE(QuatSameRotation(r, c.rotation, 1e-3f));
		EXPECT_TRUE(QuatSameRotation(so, ofQuaternion(), 1e-3f));
	}
}

TEST(Matrix, DecomposeFoldsAReflectionIntoTheScaleAndHandlesShear) {
	ofQuaternion rot(50, ofVec3f(0, 0, 1));
	ofMatrix4x4 mirrored = trs(ofVec3f(-2, -2, -2), rot, ofVec3f(1, 2, 3));
	ofVec3f t, s;
	ofQuaternion r, so;
	mirrored.decompose(t, r, s, so);
	// A uniform negative scale comes back as a negative scale, and the rotation is recovered
	// unchanged.
	EXPECT_TRUE(VecNear(s, ofVec3f(-2, -2, -2), 1e-3f));
	EXPECT_TRUE(QuatSameRotation(r, rot, 1e-3f));

	// A sheared matrix: so^-1 * scale * so * rotation * translation rebuilds it.
	ofMatrix4x4 sheared(1, 0.5f, 0, 0, 0, 1, 0, 0, 0.3f, 0, 2, 0, 4, 5, 6, 1);
	sheared.decompose(t, r, s, so);
	ofMatrix4x4 rebuilt = ofMatrix4x4::newRotationMatrix(so.inverse()) * ofMatrix4x4::newScaleMatrix(s) *
	                      ofMatrix4x4::newRotationMatrix(so) * ofMatrix4x4::newRotationMatrix(r) *
	                      ofMatrix4x4::newTranslationMatrix(t);
	EXPECT_TRUE(MatNear(rebuilt, sheared, 1e-3f));
}

TEST(Matrix, GetScaleAndGetRotateOfAUniformlyScaledRotation) {
	ofQuaternion q(75, ofVec3f(1, -2, 0.5f));
	ofMatrix4x4 m = trs(ofVec3f(3, 3, 3), q, ofVec3f(1, 1, 1));
	EXPECT_TRUE(VecNear(m.getScale(), ofVec3f(3, 3, 3)));
	EXPECT_TRUE(QuatSameRotation(m.getRotate(), q));
}

TEST(Matrix, SetRotateKeepsTranslationAndSetTranslationKeepsRotation) {
	ofMatrix4x4 m = ofMatrix4x4::newTranslationMatrix(1, 2, 3);
	m.setRotate(ofQuaternion(90, Z));
	EXPECT_TRUE(VecNear(X * m, ofVec3f(1, 3, 3)));
	m.setTranslation(0, 0, 0);
	EXPECT_TRUE(VecNear(X * m, Y));
}

TEST(Matrix, LookAtViewMatrixPutsTheEyeAtTheOriginLookingDownMinusZ) {
	struct Case {
		ofVec3f eye, center, up;
		ofVec3f point, inView;
	} cases[] = {
	        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, -10}},
	        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {1, 2, 10}, {1, 2, 0}},
	        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -10}},
	        {{0, 5, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {1, 0, -5}},
	        {{3, 4, 5}, {3, 4, 5 - 2}, {0, 1, 0}, {3, 4, 5}, {0, 0, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "eye=" << c.eye << " center=" << c.center);
		ofMatrix4x4 view;
		view.makeLookAtViewMatrix(c.eye, c.center, c.up);
		EXPECT_TRUE(VecNear(c.point * view, c.inView));
		ofVec3f eye, center, up;
		view.getLookAt(eye, center, up);
		EXPECT_TRUE(VecNear(eye, c.eye, 1e-3f));
		// getLookAt returns as center the eye plus the unit forward vector, not the center that
		// was passed in.
		EXPECT_TRUE(VecNear(center, c.eye + (c.center - c.eye).getNormalized(), 1e-3f));
	}
}

TEST(Matrix, LookAtMatrixIsTheInverseOrientationWithAZeroCorner) {
	ofMatrix4x4 m;
	m.makeLookAtMatrix(ofVec3f(1, 2, 10), ofVec3f(1, 2, 0), ofVec3f(0, 1, 0));
	EXPECT_TRUE(VecNear(m.getRowAsVec3f(0), X));
	EXPECT_TRUE(VecNear(m.getRowAsVec3f(1), Y));
	EXPECT_TRUE(VecNear(m.getRowAsVec3f(2), Z));
	EXPECT_EQ(m.getTranslation(), ofVec3f(1, 2, 10));
	// Element (3,3) is 0 here, not 1.
	EXPECT_EQ(m(3, 3), 0.0f);
}

TEST(Matrix, ProjectionBuildersMatchGlAndRoundTrip) {
	ofMatrix4x4 ortho;
	ortho.makeOrthoMatrix(0, 800, 0, 600, -1, 1);
	// x over 0..800 and y over 0..600 map to -1..1.
	EXPECT_TRUE(VecNear(ofVec3f(800, 600, 0) * ortho, ofVec3f(1, 1, 0)));
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * ortho, ofVec3f(-1, -1, 0)));
	double l, r, b, t, n, f;
	ASSERT_TRUE(ortho.getOrtho(l, r, b, t, n, f));
	EXPECT_NEAR(r, 800, 1e-3);
	EXPECT_NEAR(t, 600, 1e-3);
	EXPECT_NEAR(n, -1, 1e-6);
	EXPECT_FALSE(ortho.getFrustum(l, r, b, t, n, f));

	ofMatrix4x4 ortho2d;
	ortho2d.makeOrtho2DMatrix(0, 800, 0, 600);
	// The 2D form matches the full form with near -1 and far 1.
	EXPECT_TRUE(MatNear(ortho2d, ortho));

	ofMatrix4x4 persp;
	persp.makePerspectiveMatrix(60, 4.0 / 3.0, 1, 1000);
	// Near plane maps to depth -1, far plane to +1; the top edge at the near plane to y = 1.
	float top = std::tan(float(30 * DEG_TO_RAD));
	EXPECT_TRUE(VecNear(ofVec3f(0, top, -1) * persp, ofVec3f(0, 1, -1)));
	EXPECT_NEAR((ofVec3f(0, 0, -1000) * persp).z, 1.0f, 1e-3f);
	double fovy, aspect;
	ASSERT_TRUE(persp.getPerspective(fovy, aspect, n, f));
	EXPECT_NEAR(fovy, 60, 1e-3);
	EXPECT_NEAR(aspect, 4.0 / 3.0, 1e-5);
	EXPECT_NEAR(n, 1, 1e-4);
	EXPECT_NEAR(f, 1000, 0.5);
	EXPECT_FALSE(persp.getOrtho(l, r, b, t, n, f));

	ofMatrix4x4 frustum;
	frustum.makeFrustumMatrix(-1, 3, -2, 2, 2, 50);
	ASSERT_TRUE(frustum.getFrustum(l, r, b, t, n, f));
	EXPECT_NEAR(l, -1, 1e-4);
	EXPECT_NEAR(r, 3, 1e-4);
	EXPECT_NEAR(b, -2, 1e-4);
	EXPECT_NEAR(t, 2, 1e-4);
	EXPECT_NEAR(n, 2, 1e-4);
	EXPECT_NEAR(f, 50, 1e-2);
}

TEST(Matrix, Transform3x3IgnoresTranslationInBothForms) {
	ofMatrix4x4 m = ofMatrix4x4::newRotationMatrix(90, Z) * ofMatrix4x4::newTranslationMatrix(5, 5, 5);
	// The row-vector form uses the upper 3x3 and takes X to Y; the column form uses its transpose
	// and takes X to -Y. The (5,5,5) translation affects neither.
	EXPECT_TRUE(VecNear(ofMatrix4x4::transform3x3(X, m), Y));
	EXPECT_TRUE(VecNear(ofMatrix4x4::transform3x3(m, X), -Y));
}

TEST(Matrix, IdentityAndNaNChecks) {
	EXPECT_TRUE(ofMatrix4x4().isIdentity());
	// isIdentity compares exactly, so a 1e-6 offset counts.
	EXPECT_FALSE(ofMatrix4x4::newTranslationMatrix(0, 0, 1e-6f).isIdentity());
	ofMatrix4x4 m;
	// One NaN element is enough for isNaN to be true and isValid to be false.
	m(1, 2) = NAN;
	EXPECT_TRUE(m.isNaN());
	EXPECT_FALSE(m.isValid());
}
