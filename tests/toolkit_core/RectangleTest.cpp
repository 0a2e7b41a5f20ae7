/*
 * Pins ofRectangle behaviour: point and rectangle containment and intersection exclude edges, a
 * negative size describes the same area as its positive form, and growing, union, intersection,
 * standardizing, centring and scaling give exact rectangles. Copies are also checked for holding
 * their own position.
 */
#include "CoreTestSupport.h"

TEST(Rectangle, InsideIsStrict) {
	ofRectangle r(10, 20, 30, 40);
	struct Case {
		float x, y;
		bool inside;
	} cases[] = {{25, 40, true},  {10, 40, false},        {40, 40, false},        {25, 20, false},
	             {25, 60, false}, {10.01f, 20.01f, true}, {39.99f, 59.99f, true}, {0, 0, false}};
	for (const Case& c : cases) {
		EXPECT_EQ(r.inside(c.x, c.y), c.inside) << c.x << ", " << c.y;
		EXPECT_EQ(r.inside(ofPoint(c.x, c.y)), c.inside) << c.x << ", " << c.y;
	}
	// Negative sizes describe the same area.
	ofRectangle flipped(40, 60, -30, -40);
	EXPECT_TRUE(flipped.inside(25, 40));
	EXPECT_FALSE(flipped.inside(40, 40));
}

TEST(Rectangle, RectInsideAndIntersectsAreStrict) {
	ofRectangle r(0, 0, 10, 10);
	EXPECT_TRUE(r.inside(ofRectangle(1, 1, 8, 8)));
	EXPECT_FALSE(r.inside(ofRectangle(0, 1, 5, 5))); // shares an edge
	EXPECT_TRUE(r.intersects(ofRectangle(9, 9, 5, 5)));
	EXPECT_FALSE(r.intersects(ofRectangle(10, 0, 5, 5))); // touching only
	EXPECT_FALSE(r.intersects(ofRectangle(20, 20, 5, 5)));
	EXPECT_TRUE(r.intersects(ofPoint(-5, 5), ofPoint(15, 5)));
	EXPECT_FALSE(r.intersects(ofPoint(-5, 15), ofPoint(15, 15)));
}

TEST(Rectangle, GrowToIncludeKeepsTheCurrentBounds) {
	ofRectangle fresh;
	fresh.growToInclude(10, 10);
	EXPECT_EQ(fresh, ofRectangle(0, 0, 10, 10)); // the default rectangle includes the origin

	ofRectangle r(5, 5, 1, 1);
	r.growToInclude(ofPoint(10, 2));
	// (5,5,1,1) covers x 5..6 and y 5..6; adding (10,2) widens it to x 5..10 and y 2..6, giving
	// (5,2,5,4).
	EXPECT_EQ(r, ofRectangle(5, 2, 5, 4));
	r.growToInclude(ofRectangle(-1, 3, 2, 20));
	// The added rectangle covers x -1..1 and y 3..23, so the bounds become x -1..10 and y 2..23.
	EXPECT_EQ(r, ofRectangle(-1, 2, 11, 21));
	EXPECT_EQ(ofRectangle(0, 0, 2, 2).getUnion(ofRectangle(5, 5, 1, 1)), ofRectangle(0, 0, 6, 6));
}

TEST(Rectangle, IntersectionStandardizeAndMeasures) {
	EXPECT_EQ(ofRectangle(0, 0, 10, 10).getIntersection(ofRectangle(5, 5, 10, 10)), ofRectangle(5, 5, 5, 5));
	// Disjoint rectangles give an all-zero rectangle, not a negative size.
	EXPECT_EQ(ofRectangle(0, 0, 10, 10).getIntersection(ofRectangle(20, 0, 5, 5)), ofRectangle(0, 0, 0, 0));

	// x runs from 10 back to 6 and y from 10 back to 4, so the area is 4 * 6 = 24 even before
	// standardizing.
	ofRectangle r(10, 10, -4, -6);
	EXPECT_EQ(r.getMinX(), 6.0f);
	EXPECT_EQ(r.getMaxY(), 10.0f);
	EXPECT_EQ(r.getArea(), 24.0f);
	EXPECT_FALSE(r.isStandardized());
	r.standardize();
	EXPECT_EQ(r, ofRectangle(6, 4, 4, 6));
	EXPECT_TRUE(VecNear(r.getCenter(), ofPoint(8, 7, 0)));

	ofRectangle c;
	c.setFromCenter(50, 50, 20, 10);
	EXPECT_EQ(c, ofRectangle(40, 45, 20, 10));
	// Doubling about the centre (50,50) turns 20x10 into 40x20 with its corner at (30,40).
	c.scaleFromCenter(2);
	EXPECT_EQ(c, ofRectangle(30, 40, 40, 20));
}

TEST(Rectangle, CopiesOwnTheirPosition) {
	ofRectangle a(1, 2, 3, 4);
	ofRectangle b = a;
	b.x = 100;
	EXPECT_EQ(a.x, 1.0f);
	// Setting b.x shows up in b.position.x, so x and position.x are the same value, and the copy
	// must not write back into a.
	EXPECT_EQ(b.position.x, 100.0f);
	ofRectangle c;
	c = a;
	c.y = 50;
	EXPECT_EQ(a.y, 2.0f);
	EXPECT_EQ(c.getPosition().y, 50.0f);
}

TEST(Rectangle, ScaleToFitAndFill) {
	ofRectangle target(0, 0, 100, 50);
	ofRectangle fit(0, 0, 20, 20);
	fit.scaleTo(target, OF_SCALEMODE_FIT);
	// Fit scales 20x20 by 2.5 to 50x50 and centres it across the 100 width, so x is 25.
	EXPECT_EQ(fit, ofRectangle(25, 0, 50, 50));
	ofRectangle fill(0, 0, 20, 20);
	fill.scaleTo(target, OF_SCALEMODE_FILL);
	// Fill scales by 5 to 100x100 and centres it on the 50 height, so y is -25.
	EXPECT_EQ(fill, ofRectangle(0, -25, 100, 100));
	ofRectangle stretch(0, 0, 20, 20);
	stretch.scaleTo(target, OF_SCALEMODE_STRETCH_TO_FILL);
	EXPECT_EQ(stretch, target);
}
