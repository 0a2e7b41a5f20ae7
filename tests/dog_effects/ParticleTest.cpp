// The point mass: what a new particle holds, forces gather, damping replaces the acceleration.
#include <gtest/gtest.h>

#include <vector>

#include "ofxParticle3D.h"

namespace {

TEST(Particle, ANewParticleIsAUnitMassAtRestWithItsTrailWhereItIs) {
	// One loop checks both constructors, so they must agree on every default except position.
	const ofxParticle3D atOrigin;
	const ofxParticle3D placed(ofVec3f(1, 2, 3));
	for (const ofxParticle3D* p : {&atOrigin, &placed}) {
		EXPECT_EQ(p->mass, 1);
		EXPECT_EQ(p->velocity, ofVec3f(0, 0, 0));
		EXPECT_EQ(p->acceleration, ofVec3f(0, 0, 0));
		EXPECT_EQ(p->prevPosition, p->position);
		EXPECT_FALSE(p->bDead);
	}
	EXPECT_EQ(placed.position, ofVec3f(1, 2, 3));
}

TEST(Particle, ForcesAddUpAndDampingPullsAgainstTheVelocity) {
	struct Case {
		const char* what;
		ofVec3f velocity;
		std::vector<ofVec3f> forces;
		float damping; // < 0: none
		ofVec3f acceleration;
	};
	// The cases show damping setting the acceleration to (forces − velocity) × damping: velocity
	// (1, 2, 3) and force (0, −0.9, 0) at 0.1 give (−0.1, −0.29, −0.3).
	const Case cases[] = {
	        {"forces add", ofVec3f(5, 5, 5), {ofVec3f(1, 0, 0), ofVec3f(0, -2, 3)}, -1, ofVec3f(1, -2, 3)},
	        {"damping at rest scales the forces", ofVec3f(0, 0, 0), {ofVec3f(2, -4, 6)}, 0.5f, ofVec3f(1, -2, 3)},
	        {"damping subtracts the velocity first",
	         ofVec3f(1, 2, 3),
	         {ofVec3f(0, -0.9f, 0)},
	         0.1f,
	         ofVec3f(-0.1f, -0.29f, -0.3f)},
	        {"damping 0 clears it", ofVec3f(1, 2, 3), {ofVec3f(4, 4, 4)}, 0, ofVec3f(0, 0, 0)},
	};
	for (const Case& c : cases) {
		ofxParticle3D p;
		p.velocity = c.velocity;
		for (const ofVec3f& f : c.forces) p.addForce(f);
		if (c.damping >= 0) p.addDamping(c.damping);
		EXPECT_TRUE(p.acceleration.match(c.acceleration, 1e-6f)) << c.what << ": " << p.acceleration;
		// Neither call touches the velocity; only the acceleration changes.
		EXPECT_EQ(p.velocity, c.velocity) << c.what;
	}
}

} // namespace
