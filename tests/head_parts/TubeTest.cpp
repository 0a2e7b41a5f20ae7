// The tube builder: ring counts, radii, the mirrored last ring, the strip indices, degenerate
// inputs (too few points, bad resolutions and radii) and tubes along the up vector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ofx3dGeometry.h"
#include "ExpectNear.h"

namespace {

const ofVec3f kUp(0, 0, 1);

std::vector<ofVec3f> line(int n) {
	std::vector<ofVec3f> pts;
	for (int i = 0; i < n; ++i) pts.emplace_back(10.f * i, 2.f * i * i, 0);
	return pts;
}

using kelvory_test::expectNear;

TEST(Tube, RingAndIndexCounts) {
	struct Case {
		int points;
		int resolution;
		bool normals;
		size_t vertices;
		size_t indices;
	};
	const Case cases[] = {
	        {0, 8, true, 0, 0},   {1, 8, true, 0, 0},         // too few points
	        {2, 4, true, 10, 10}, {2, 4, false, 10, 10},      // one segment
	        {5, 8, true, 45, 72}, {120, 8, true, 1080, 2142}, // the eye's tube
	        {5, 1, true, 10, 16},                             // a ring of one step is a line
	        {5, 0, true, 5, 8},   {2, 0, false, 2, 2},        // a ring of one vertex
	        {5, -3, true, 0, 0},                              // no ring to build
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.points << " points, resolution " << c.resolution);
		std::vector<ofVec3f> pts = line(c.points);
		const std::vector<ofVec3f> before = pts;
		ofMesh m = ofx3dGeometry::tube(pts, c.resolution, {}, kUp, c.normals);
		EXPECT_EQ(m.getMode(), OF_PRIMITIVE_TRIANGLE_STRIP);
		EXPECT_EQ(m.getNumVertices(), c.vertices);
		EXPECT_EQ(m.getNumNormals(), c.normals ? c.vertices : 0u);
		EXPECT_EQ(m.getNumIndices(), c.indices);
		EXPECT_EQ(m.getNumColors(), 0u);
		EXPECT_EQ(m.getNumTexCoords(), 0u);
		EXPECT_EQ(pts, before) << "the points are not changed";
		for (ofIndexType i : m.getIndices()) ASSERT_LT(i, m.getNumVertices());
	}
}

// Resolution 0: each ring is its start vertex alone, the point pushed out along t x up, and the
// strip runs from point to point.
TEST(Tube, ResolutionZeroGivesOneVertexARing) {
	std::vector<ofVec3f> pts = {ofVec3f(0, 0, 0), ofVec3f(10, 0, 0), ofVec3f(20, 0, 0)};
	ofMesh m = ofx3dGeometry::tube(pts, 0, {2}, kUp, true);
	// Along +x with up +z the start direction is -y; the last ring's tangent points back: +y.
	const std::vector<ofVec3f> vertices = {ofVec3f(0, -2, 0), ofVec3f(10, -2, 0), ofVec3f(20, 2, 0)};
	const std::vector<ofVec3f> normals = {ofVec3f(0, -1, 0), ofVec3f(0, -1, 0), ofVec3f(0, 1, 0)};
	EXPECT_EQ(m.getVertices(), vertices);
	EXPECT_EQ(m.getNormals(), normals);
	EXPECT_EQ(m.getIndices(), (std::vector<ofIndexType>{0, 1, 1, 2}));
}

TEST(Tube, StripRunsThroughNeighbouringRingsWithoutBreaks) {
	std::vector<ofVec3f> pts = line(4);
	ofMesh m = ofx3dGeometry::tube(pts, 3, {}, kUp, false);
	const std::vector<ofIndexType> expected = {0, 4,  1, 5,  2, 6,  3, 7,  4,  8,  5,  9,
	                                           6, 10, 7, 11, 8, 12, 9, 13, 10, 14, 11, 15};
	EXPECT_EQ(m.getIndices(), expected);
}

TEST(Tube, TwoPointsGiveARingAndItsMirroredLastRing) {
	std::vector<ofVec3f> pts = {ofVec3f(0, 0, 0), ofVec3f(10, 0, 0)};
	ofMesh m = ofx3dGeometry::tube(pts, 4, {}, kUp, true);
	ASSERT_EQ(m.getNumVertices(), 10u);
	// First ring: starts at t x up = -y, turns right-handed about +x.
	const ofVec3f first[5] = {{0, -10, 0}, {0, 0, -10}, {0, 10, 0}, {0, 0, 10}, {0, -10, 0}};
	// Last ring: the backward tangent starts it at +y and turns it about -x: vertex j lies at
	// pi - j * a from the first ring's start.
	const ofVec3f last[5] = {{10, 10, 0}, {10, 0, -10}, {10, -10, 0}, {10, 0, 10}, {10, 10, 0}};
	for (int j = 0; j < 5; ++j) {
		SCOPED_TRACE(j);
		expectNear(m.getVertex(j), first[j]);
		expectNear(m.getVertex(5 + j), last[j]);
		expectNear(m.getNormal(j), (first[j] - pts[0]) / 10);
		expectNear(m.getNormal(5 + j), (last[j] - pts[1]) / 10);
	}
}

TEST(Tube, RingRadiiFromTheRadiusList) {
	struct Case {
		std::string what;
		std::vector<float> radii;
		std::vector<float> rings; // radius of ring 0..4
	};
	const Case cases[] = {
	        {"none: 10 everywhere", {}, {10, 10, 10, 10, 10}},
	        {"one: everywhere", {3}, {3, 3, 3, 3, 3}},
	        {"one per point", {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
	        {"fewer than points: the rest collapse", {6, 5, 4}, {6, 5, 4, 0, 0}},
	        {"two for five points", {7, 1}, {7, 1, 0, 0, 0}},
	        {"more than points: the rest ignored", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}},
	        {"one zero: every ring collapses", {0}, {0, 0, 0, 0, 0}},
	        {"one negative: used as it is", {-2}, {2, 2, 2, 2, 2}},
	};
	const int res = 6;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<ofVec3f> pts = line(5);
		ofMesh m = ofx3dGeometry::tube(pts, res, c.radii, kUp, true);
		ASSERT_EQ(m.getNumVertices(), 5u * (res + 1));
		for (int i = 0; i < 5; ++i) {
			for (int j = 0; j <= res; ++j) {
				const ofVec3f v = m.getVertex(i * (res + 1) + j);
				EXPECT_NEAR(v.distance(pts[i]), c.rings[i], 1e-3f) << "ring " << i << " vertex " << j;
				// The offset lies along the normal, whatever the radius.
				expectNear(v,
				           pts[i] + m.getNormal(i * (res + 1) + j) * (c.radii.size() == 1 ? c.radii[0] : c.rings[i]));
			}
		}
	}
}

TEST(Tube, RingsAreUnitCirclesAroundTheTangentAndClose) {
	std::vector<ofVec3f> pts = {ofVec3f(0, 0, 0), ofVec3f(3, 4, 5), ofVec3f(9, 1, 7), ofVec3f(12, -3, 2)};
	const int res = 8;
	ofMesh m = ofx3dGeometry::tube(pts, res, {2}, kUp, true);
	for (int i = 0; i + 1 < 4; ++i) {
		const ofVec3f t = (pts[i + 1] - pts[i]).getNormalized();
		for (int j = 0; j <= res; ++j) {
			const ofVec3f n = m.getNormal(i * (res + 1) + j);
			EXPECT_NEAR(n.length(), 1, 1e-4f);
			EXPECT_NEAR(n.dot(t), 0, 1e-4f) << "the ring is square to its tangent";
		}
		expectNear(m.getVertex(i * (res + 1) + res), m.getVertex(i * (res + 1)));
		// Neighbours are a / 2 pi of a turn apart.
		EXPECT_NEAR(m.getNormal(i * (res + 1)).dot(m.getNormal(i * (res + 1) + 1)), std::cos(2 * M_PI / res), 1e-4f);
	}
}

TEST(Tube, APolylineAlongTheUpVectorCollapsesOntoItsPoints) {
	std::vector<ofVec3f> pts = {ofVec3f(1, 2, 0), ofVec3f(1, 2, 5), ofVec3f(1, 2, 9)};
	ofMesh m = ofx3dGeometry::tube(pts, 4, {3}, kUp, true);
	ASSERT_EQ(m.getNumVertices(), 15u);
	for (int i = 0; i < 3; ++i) {
		for (int j = 0; j < 5; ++j) {
			EXPECT_EQ(m.getVertex(i * 5 + j), pts[i]);
			EXPECT_EQ(m.getNormal(i * 5 + j), ofVec3f(0, 0, 0));
			EXPECT_FALSE(std::isnan(m.getVertex(i * 5 + j).x));
		}
	}
	// Repeated points: a zero tangent gives a collapsed ring, not NaNs.
	std::vector<ofVec3f> same = {ofVec3f(4, 4, 4), ofVec3f(4, 4, 4)};
	ofMesh z = ofx3dGeometry::tube(same, 4, {}, kUp, true);
	for (const ofVec3f& v : z.getVertices()) EXPECT_EQ(v, ofVec3f(4, 4, 4));
}

} // namespace
