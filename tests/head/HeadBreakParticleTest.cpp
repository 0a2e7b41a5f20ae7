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

// Before launch only damping acts, so the velocity is multiplied by 1 - 0.1 f / mass every step,
// which reaches -1 at f / mass = 20. Below the cap the step is that to the bit; at the bound and far
// past it (a tenth-second frame on the lightest triangle) the velocity still dies away.
TEST(HeadBreakParticle, DampingIsExactBelowTheCapAndDiesAwayPastTheBound) {
	struct Case {
		float f;
		float mass;
		bool exact;
	};
	const Case cases[] = {{1, 1, true}, {6, 0.4f, true}, {6, 0.31f, true}, {2, 0.1f, false}, {6, 0.1f, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.f / c.mass);
		HeadBreakParticle bp = triangle(ofVec3f(0, 0, 1));
		bp.particle.mass = c.mass;
		bp.particle.velocity.set(0.5f, -1, 0.25f);
		ofVec3f expected = bp.particle.velocity;
		for (int i = 0; i < 10000; ++i) {
			bp.step(0, c.f, ofVec3f());
			expected += (ofVec3f() - expected) * 0.1f / c.mass * c.f;
			const ofVec3f& v = bp.particle.velocity;
			ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
			ASSERT_LE(v.length(), 1.15f) << i;
			if (c.exact) {
				ASSERT_EQ(v, expected) << i;
			}
		}
		EXPECT_LT(bp.particle.velocity.length(), 1e-6f);
	}
}

// A launched triangle on tenth-second frames, the lightest there is: it flies up and goes as on
// smooth frames, at speeds its forces give, instead of flipping and growing every frame.
TEST(HeadBreakParticle, TheLightestFliesOffOnSlowFrames) {
	HeadBreakParticle bp = triangle(ofVec3f(0, 0, 1));
	bp.particle.mass = 0.1f;
	bp.particle.position.set(2, 0, 1);
	bp.push.set(1.5f, 0.5f, 0.8f);
	bp.bLaunched = true;
	int steps = 0;
	for (; steps < 1000 && !bp.particle.bDead; ++steps) {
		bp.step(steps * 0.1f, 6, ofVec3f());
		// Rising alone pulls it to 6 a frame; the horizontal push adds a little.
		ASSERT_LT(bp.particle.velocity.length(), 12) << steps << ": " << bp.particle.velocity;
	}
	EXPECT_TRUE(bp.particle.bDead);
	EXPECT_GT(steps, 20);
}
