// One flying triangle of the break-apart: its fade, life, spin and removal.
#include <gtest/gtest.h>

#include <cmath>

#include "HeadBreakParticle.h"

namespace {

HeadBreakParticle triangle(ofVec3f normal) {
	HeadBreakParticle bp;
	bp.normal = normal;
	bp.spinAxis = ofVec3f(-normal.z, 0, normal.x);
	bp.offsets[0] = ofVec3f(-1, 0, 0);
	bp.offsets[1] = ofVec3f(1, 0, 0);
	bp.offsets[2] = ofVec3f(0, 1, 0);
	bp.lifespan = 2;
	return bp;
}

} // namespace

TEST(HeadBreakParticle, FadesFromWhiteToBlackByLife) {
	struct Case {
		float life;
		int grey;
	};
	const Case cases[] = {{1, 255}, {0.75f, 127}, {0.5f, 0}, {0.2f, 0}, {0, 0}};
	for (const Case& c : cases) {
		HeadBreakParticle bp;
		bp.life = c.life;
		ofFloatColor colour = bp.colour();
		SCOPED_TRACE(c.life);
		EXPECT_NEAR(colour.r * 255, c.grey, 1);
		EXPECT_EQ(colour.r, colour.g);
		EXPECT_EQ(colour.r, colour.b);
		EXPECT_EQ(colour.a, 1);
	}
}

TEST(HeadBreakParticle, LifeFallsOverItsLifespanOnlyOnceLaunched) {
	HeadBreakParticle bp = triangle(ofVec3f(0, 0, 1));
	bp.step(0, 1, ofVec3f());
	EXPECT_EQ(bp.life, 1);
	// Not launched: no rising force either.
	EXPECT_NEAR(bp.particle.position.y, 0, 1e-6);

	bp.bLaunched = true;
	for (int i = 0; i < 60; ++i) bp.step(i / 60.0f, 1, ofVec3f());
	EXPECT_NEAR(bp.life, 0.5f, 1e-3); // one second of a two-second life
	for (int i = 0; i < 120; ++i) bp.step(i / 60.0f, 1, ofVec3f());
	EXPECT_EQ(bp.life, 0);
	// A spent triangle keeps rising.
	float y = bp.particle.position.y;
	bp.step(3, 1, ofVec3f());
	EXPECT_GT(bp.particle.position.y, y);
}

TEST(HeadBreakParticle, DiesAboveTwoHundred) {
	struct Case {
		float y;
		bool dead;
	};
	const Case cases[] = {{150, false}, {199.5f, false}, {201, true}};
	for (const Case& c : cases) {
		HeadBreakParticle bp = triangle(ofVec3f(0, 0, 1));
		bp.particle.position.set(0, c.y, 0);
		bp.step(0, 1, ofVec3f());
		SCOPED_TRACE(c.y);
		EXPECT_EQ(bp.particle.bDead, c.dead);
	}
}

// A face with a vertical normal has no spin axis: spinning only shrinks its corners.
TEST(HeadBreakParticle, VerticalNormalShrinksWhileSpinning) {
	HeadBreakParticle bp = triangle(ofVec3f(0, 1, 0));
	bp.particle.velocity.set(0, 1, 0); // angle = clamp(1 × 1 × 10) = 10 degrees
	bp.step(0, 1, ofVec3f());
	EXPECT_NEAR(bp.offsets[0].length(), std::cos(10 * M_PI / 180), 1e-4);
	HeadBreakParticle side = triangle(ofVec3f(0, 0, 1));
	side.particle.velocity.set(0, 0, 1);
	side.step(0, 1, ofVec3f());
	EXPECT_NEAR(side.offsets[0].length(), 1, 1e-4);
	EXPECT_NEAR(side.normal.length(), 1, 1e-4);
}
