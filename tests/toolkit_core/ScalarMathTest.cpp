/*
 * Table-driven checks of the scalar helpers: ofMap with reversed ranges, clamping and its
 * equal-bounds warning; clamp, normalize, lerp and distances; half-open wrapping of values,
 * degrees and radians; angle differences; next power of two; Catmull-Rom and Bezier points;
 * point-in-polygon and segment intersection. Each case prints its inputs, so a failure names the
 * row.
 */
#include "CoreTestSupport.h"

TEST(ScalarMath, MapHandlesReversedRangesAndClamps) {
	struct Case {
		float v, inMin, inMax, outMin, outMax;
		bool clamp;
		float expected;
	} cases[] = {
	        {5, 0, 10, 0, 100, false, 50},  {15, 0, 10, 0, 100, false, 150}, {15, 0, 10, 0, 100, true, 100},
	        {-5, 0, 10, 0, 100, true, 0},   {2, 10, 0, 0, 100, false, 80},  // reversed input
	        {2, 0, 10, 100, 0, false, 80},                                  // reversed output
	        {15, 0, 10, 100, 0, true, 0},                                   // clamped to the reversed interval
	        {-5, 0, 10, 100, 0, true, 100}, {12, 10, 0, 100, 0, true, 100}, // both reversed
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.v << " [" << c.inMin << "," << c.inMax << "] -> [" << c.outMin << ","
		                                  << c.outMax << "] clamp " << c.clamp);
		EXPECT_NEAR(ofMap(c.v, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp), c.expected, 1e-4f);
	}
}

TEST(ScalarMath, MapWithEqualInputBoundsWarnsAndReturnsOutputMin) {
	ConsoleCapture capture;
	// Equal input bounds would divide by zero, so the result is outputMin 7 and a warning goes to
	// stdout, with stderr left empty.
	float result = ofMap(3, 2, 2, 7, 9);
	auto [out, err] = capture.take();
	EXPECT_EQ(result, 7.0f);
	EXPECT_EQ(out, "[warning] ofMath: ofMap(): avoiding possible divide by zero, check inputMin and inputMax: 2 2\n");
	EXPECT_EQ(err, "");
}

TEST(ScalarMath, ClampNormalizeLerpDist) {
	EXPECT_EQ(ofClamp(5, 0, 1), 1.0f);
	EXPECT_EQ(ofClamp(-5, 0, 1), 0.0f);
	EXPECT_EQ(ofClamp(-5, 10, 0), 10.0f); // min > max: below min returns min
	EXPECT_EQ(ofNormalize(15, 10, 20), 0.5f);
	EXPECT_EQ(ofNormalize(25, 10, 20), 1.0f);
	// Lerp does not clamp its amount, so 1.5 goes past 20 by half the span and gives 25.
	EXPECT_EQ(ofLerp(10, 20, 1.5f), 25.0f);
	EXPECT_EQ(ofDist(0, 0, 3, 4), 5.0f);
	EXPECT_EQ(ofDistSquared(1, 1, 4, 5), 25.0f);
}

TEST(ScalarMath, WrapIsHalfOpen) {
	struct Case {
		float v, from, to, expected;
	} cases[] = {
	        {5, 0, 10, 5},         {10, 0, 10, 0}, {-1, 0, 10, 9},
	        {25, 0, 10, 5},        {5, 10, 0, 5},  {3, 4, 4, 4}, // swapped bounds; empty cycle returns `to`
	        {-0.5f, -1, 1, -0.5f},
	};
	for (const Case& c : cases) {
		EXPECT_NEAR(ofWrap(c.v, c.from, c.to), c.expected, 1e-5f) << c.v << " in [" << c.from << "," << c.to << ")";
	}
}

TEST(ScalarMath, WrapDegreesAndAngleDifferences) {
	struct Case {
		float angle, expected;
	} wraps[] = {{180, -180}, {190, -170}, {540, -180}, {-180, -180}, {-190, 170}, {359, -1}, {0, 0}};
	for (const Case& c : wraps) EXPECT_NEAR(ofWrapDegrees(c.angle), c.expected, 1e-4f) << c.angle;
	EXPECT_NEAR(ofWrapRadians(float(PI)), float(-PI), 1e-5f);

	// The difference is also wrapped into [-180, 180), so a half turn reports -180, and 350 to 10
	// is +20 the short way.
	EXPECT_NEAR(ofAngleDifferenceDegrees(0, 180), -180.0f, 1e-4f);
	EXPECT_NEAR(ofAngleDifferenceDegrees(350, 10), 20.0f, 1e-4f);
	EXPECT_NEAR(ofAngleDifferenceDegrees(10, 350), -20.0f, 1e-4f);
	// Not wrapped afterwards.
	EXPECT_NEAR(ofLerpDegrees(350, 10, 0.5f), 360.0f, 1e-4f);
	EXPECT_NEAR(ofLerpRadians(0, float(HALF_PI), 0.5f), float(PI / 4), 1e-5f);
}

TEST(ScalarMath, NextPow2) {
	// Inputs of zero or below give 1, and an exact power of two is returned unchanged.
	const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1},       {2, 2},      {3, 4},
	                                     {4, 4},  {5, 8}, {1000, 1024}, {1024, 1024}};
	for (auto [in, out] : cases) EXPECT_EQ(ofNextPow2(in), out) << in;
}

TEST(ScalarMath, CurveAndBezierPoints) {
	ofPoint a(0, 0), b(1, 1), c(2, 0), d(3, 1);
	EXPECT_TRUE(VecNear(ofCurvePoint(a, b, c, d, 0), b));
	EXPECT_TRUE(VecNear(ofCurvePoint(a, b, c, d, 1), c));
	// Catmull-Rom through equally spaced collinear points moves linearly.
	EXPECT_NEAR(ofCurvePoint(0.f, 1.f, 2.f, 3.f, 0.25f), 1.25f, 1e-6f);
	EXPECT_TRUE(VecNear(ofBezierPoint(a, b, c, d, 0), a));
	EXPECT_TRUE(VecNear(ofBezierPoint(a, b, c, d, 1), d));
	// At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, giving x = (0+3+6+3)/8 = 1.5 and y =
	// (0+3+0+1)/8 = 0.5.
	EXPECT_TRUE(VecNear(ofBezierPoint(a, b, c, d, 0.5f), ofPoint(1.5f, 0.5f)));
}

TEST(ScalarMath, InsidePolyAndSegmentIntersection) {
	std::vector<ofPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	EXPECT_TRUE(ofInsidePoly(5, 5, square));
	EXPECT_FALSE(ofInsidePoly(15, 5, square));
	// The vertex (5,2) cuts a notch down from the top, so (5,6) lies in the notch and outside,
	// while (2,2) stays inside.
	std::vector<ofPoint> concave = {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}};
	EXPECT_FALSE(ofInsidePoly(ofPoint(5, 6), concave));
	EXPECT_TRUE(ofInsidePoly(ofPoint(2, 2), concave));

	ofPoint hit;
	EXPECT_TRUE(ofLineSegmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, hit));
	EXPECT_TRUE(VecNear(hit, ofPoint(5, 5)));
	// The lines meet at (5,5), but the first segment ends at (1,1), so only segments count, not
	// infinite lines.
	EXPECT_FALSE(ofLineSegmentIntersection({0, 0}, {1, 1}, {0, 10}, {10, 0}, hit));
}
