// Polyline lengths, sampling, curves and simplification.

#include <gtest/gtest.h>

#include "ofPath.h"
#include "ofPolyline.h"

namespace {

// A 10 × 10 square starting at the origin and running counter-clockwise in y-up terms.
ofPolyline square(bool closed) {
	ofPolyline p;
	p.addVertex(0, 0);
	p.addVertex(10, 0);
	p.addVertex(10, 10);
	p.addVertex(0, 10);
	p.setClosed(closed);
	return p;
}

TEST(Polyline, PerimeterIncludesTheClosingSegmentOnlyWhenClosed) {
	// Open: 3 edges = 30. Closed adds the fourth edge = 40. A single point has length 0.
	EXPECT_FLOAT_EQ(square(false).getPerimeter(), 30);
	EXPECT_FLOAT_EQ(square(true).getPerimeter(), 40);
	ofPolyline one;
	one.addVertex(3, 3);
	EXPECT_FLOAT_EQ(one.getPerimeter(), 0);
	// The cache follows edits.
	ofPolyline p = square(false);
	EXPECT_FLOAT_EQ(p.getPerimeter(), 30);
	p.addVertex(0, 20);
	// The added point is 10 from (0,10), so the length goes from 30 to 40.
	EXPECT_FLOAT_EQ(p.getPerimeter(), 40);
}

TEST(Polyline, PointsAlongTheLine) {
	ofPolyline open = square(false);
	// 10 along the bottom edge plus 5 up the right edge reaches (10,5), which is index 1.5.
	EXPECT_EQ(open.getPointAtLength(15), ofPoint(10, 5));
	EXPECT_EQ(open.getPointAtPercent(0), ofPoint(0, 0));
	// The very end is the last point, not the first.
	EXPECT_EQ(open.getPointAtPercent(1.0f), ofPoint(0, 10));
	EXPECT_FLOAT_EQ(open.getIndexAtLength(15), 1.5f);
	ofPolyline closed = square(true);
	// 30 reaches (0,10), and 5 more down the closing edge gives (0,5). On a closed line, 100%
	// wraps back to the start.
	EXPECT_EQ(closed.getPointAtLength(35), ofPoint(0, 5));
	EXPECT_EQ(closed.getPointAtPercent(1.0f), ofPoint(0, 0));
}

TEST(Polyline, ResamplingKeepsTheOpenEnd) {
	ofPolyline line;
	line.addVertex(0, 0);
	line.addVertex(10, 0);
	ofPolyline bySpacing = line.getResampledBySpacing(3);
	ASSERT_EQ(bySpacing.size(), 4u); // 0, 3, 6, then the end over the sample at 9
	EXPECT_EQ(bySpacing[2], ofPoint(6, 0));
	EXPECT_EQ(bySpacing[3], ofPoint(10, 0));
	ofPolyline byCount = line.getResampledByCount(3);
	ASSERT_EQ(byCount.size(), 2u);
	EXPECT_EQ(byCount[1], ofPoint(10, 0));
	EXPECT_TRUE(square(true).getResampledBySpacing(5).isClosed());
	// A perimeter of 40 at spacing 5 gives 8 samples, and the result stays closed.
	EXPECT_EQ(square(true).getResampledBySpacing(5).size(), 8u);
}

// Each segment needs four points. The first three calls only collect controls, and the fourth
// draws 10 points from the second point to the third. The next segment starts by repeating
// (20,10).
TEST(Polyline, CurveToUsesTheFirstAndLastPointsAsControlsOnly) {
	ofPolyline p;
	p.curveTo(ofPoint(0, 0), 10);
	p.curveTo(ofPoint(10, 0), 10);
	p.curveTo(ofPoint(20, 10), 10);
	EXPECT_EQ(p.size(), 0u);
	p.curveTo(ofPoint(30, 10), 10);
	ASSERT_EQ(p.size(), 10u);
	EXPECT_EQ(p[0], ofPoint(10, 0));
	EXPECT_EQ(p[9], ofPoint(20, 10));
	p.curveTo(ofPoint(40, 0), 10);
	EXPECT_EQ(p.size(), 20u);
	EXPECT_EQ(p[10], ofPoint(20, 10));
}

TEST(Polyline, BezierStartsFromTheLastVertex) {
	ofPolyline p;
	// Without a starting vertex, bezierTo adds nothing.
	p.bezierTo(ofPoint(1, 1), ofPoint(2, 2), ofPoint(3, 3), 5);
	EXPECT_EQ(p.size(), 0u);
	p.addVertex(0, 0);
	p.bezierTo(ofPoint(0, 10), ofPoint(10, 10), ofPoint(10, 0), 5);
	// The 5 curve samples run t = 0, 0.25, … 1 after the existing vertex, so (0,0) appears twice.
	// At p[3], t = 0.5 and y = 3·0.25·0.5·10 + 3·0.5·0.25·10 = 7.5.
	ASSERT_EQ(p.size(), 6u);
	EXPECT_EQ(p[1], ofPoint(0, 0));
	EXPECT_EQ(p[5], ofPoint(10, 0));
	EXPECT_NEAR(p[3].y, 7.5f, 1e-4);
}

TEST(Polyline, SimplifyDropsCollinearPointsAndRefreshesLengths) {
	ofPolyline p;
	// Only the point at x = 5 is off the line, by 0.1, which is inside the 0.3 tolerance.
	for (int i = 0; i <= 10; ++i) p.addVertex(static_cast<float>(i), i == 5 ? 0.1f : 0.0f);
	p.addVertex(10, 10);
	float before = p.getPerimeter();
	p.simplify(0.3f);
	ASSERT_EQ(p.size(), 3u);
	EXPECT_EQ(p[1], ofPoint(10, 0));
	EXPECT_LT(p.getPerimeter(), before);
	// (0,0) → (10,0) → (10,10) gives 20, so the cached length was refreshed.
	EXPECT_FLOAT_EQ(p.getPerimeter(), 20);
}

TEST(Polyline, AreaInsideAndBounds) {
	ofPolyline s = square(true);
	EXPECT_FLOAT_EQ(s.getArea(), 100);
	EXPECT_TRUE(s.inside(5, 5));
	EXPECT_FALSE(s.inside(15, 5));
	ofRectangle box = s.getBoundingBox();
	EXPECT_EQ(box.width, 10);
	EXPECT_EQ(box.height, 10);
}

TEST(Path, SubPathsStartImplicitlyAndClose) {
	ofPath path;
	// A new path is filled white with no stroke.
	EXPECT_TRUE(path.isFilled());
	EXPECT_EQ(path.getStrokeWidth(), 0);
	EXPECT_EQ(path.getFillColor(), ofColor(255, 255, 255));
	path.lineTo(0, 0);
	path.lineTo(10, 0);
	path.lineTo(10, 10);
	path.close();
	// After close(), a lineTo without moveTo begins a fresh sub-path at its own point.
	path.lineTo(20, 20); // starts a new sub-path at this point
	path.lineTo(30, 20);
	path.moveTo(50, 50);
	path.lineTo(60, 60);
	const std::vector<ofPolyline>& outline = path.getOutline();
	ASSERT_EQ(outline.size(), 3u);
	EXPECT_TRUE(outline[0].isClosed());
	EXPECT_EQ(outline[0].size(), 3u);
	EXPECT_EQ(outline[1][0], ofPoint(20, 20));
	EXPECT_EQ(outline[1].size(), 2u);
	EXPECT_EQ(outline[2].size(), 2u);
}

TEST(Path, TessellationCoversTheShapeWithItsWindingRule) {
	ofPath ring;
	// Outer square with an inner square: odd winding leaves a hole.
	ring.moveTo(0, 0);
	ring.lineTo(10, 0);
	ring.lineTo(10, 10);
	ring.lineTo(0, 10);
	ring.close();
	ring.moveTo(3, 3);
	ring.lineTo(7, 3);
	ring.lineTo(7, 7);
	ring.lineTo(3, 7);
	ring.close();
	// Treats every three vertices as one triangle and adds up half the absolute cross product.
	auto area = [](const ofMesh& m) {
		float a = 0;
		for (size_t i = 0; i + 2 < m.getNumVertices(); i += 3) {
			a += std::fabs((m.getVertex(i + 1) - m.getVertex(i)).getCrossed(m.getVertex(i + 2) - m.getVertex(i)).z) / 2;
		}
		return a;
	};
	EXPECT_NEAR(area(ring.getTessellation()), 100 - 16, 1e-3);
	ring.setPolyWindingMode(OF_POLY_WINDING_NONZERO);
	// Both squares wind the same way, so the hole has winding 2, which nonzero fills: 84 becomes
	// 100.
	EXPECT_NEAR(area(ring.getTessellation()), 100, 1e-3);
}

} // namespace
