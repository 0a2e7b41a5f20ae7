/*
 * Checks the conversions from Bullet values to toolkit values against hand-worked numbers:
 * colours, box corners, contact line ends and a rigid transform turned into a matrix.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "ofxBulletConversions.h"

TEST(BulletColor, ComponentsAreScaledTo255AndTruncated) {
	struct Case {
		btVector3 color;
		float alpha;
		int r, g, b, a;
	};
	// Each component is multiplied by 255 and truncated, not rounded: 0.999 gives 254.7 and so
	// 254, 0.5 gives 127.5 and so 127, 0.0039 gives 0.99 and so 0, and an alpha of 0.5 gives 127.
	const Case cases[] = {
	        {btVector3(1, 0, 0), 1, 255, 0, 0, 255},
	        {btVector3(0.999f, 0.5f, 0.0039f), 1, 254, 127, 0, 255},
	        {btVector3(0, 0, 1), 0.5f, 0, 0, 255, 127},
	        {btVector3(0.2f, 0.4f, 0.6f), 0, 51, 102, 153, 0},
	};
	for (const Case& c : cases) {
		// Names the row, which a failure inside the loop would not otherwise show.
		SCOPED_TRACE(testing::Message() << c.color.x() << "," << c.color.y() << "," << c.color.z() << " a" << c.alpha);
		const ofColor color = ofxBulletToOfColor(c.color, c.alpha);
		EXPECT_EQ(color.r, c.r);
		EXPECT_EQ(color.g, c.g);
		EXPECT_EQ(color.b, c.b);
		EXPECT_EQ(color.a, c.a);
	}
}

TEST(BulletShapesForDrawing, BoxBetweenCornersIsCentredWithFullSize) {
	expectNear(ofxBulletBoxCenter(btVector3(-1, -2, -3), btVector3(1, 2, 3)), ofVec3f(0, 0, 0), 1e-6f);
	expectNear(ofxBulletBoxSize(btVector3(-1, -2, -3), btVector3(1, 2, 3)), ofVec3f(2, 4, 6), 1e-6f);
	expectNear(ofxBulletBoxCenter(btVector3(2, 0, 0), btVector3(4, 2, 10)), ofVec3f(3, 1, 5), 1e-6f);
}

TEST(BulletShapesForDrawing, ContactWithNegativeDistanceRunsAgainstTheNormal) {
	// The end is the point plus the normal times the distance: (1,1,1) + (0,2,0) × -0.5 = (1,0,1).
	expectNear(ofxBulletContactLineEnd(btVector3(1, 1, 1), btVector3(0, 2, 0), -0.5f), ofVec3f(1, 0, 1), 1e-6f);
	expectNear(ofxBulletContactLineEnd(btVector3(0, 0, 0), btVector3(1, 0, 0), 0.25f), ofVec3f(0.25f, 0, 0), 1e-6f);
}

TEST(BulletTransformMatrix, MatchesTheToolkitRowVectorConvention) {
	// 90 degrees about z, then moved by (1, 2, 3): the point (1, 0, 0) lands on (1, 3, 3).
	const btTransform t(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 2, 3));
	const ofMatrix4x4 m = ofxBulletToOfMatrix(t);
	expectNear(ofVec3f(1, 0, 0) * m, ofVec3f(1, 3, 3), 1e-5f);
	expectNear(m.getTranslation(), ofVec3f(1, 2, 3), 1e-6f);
}
