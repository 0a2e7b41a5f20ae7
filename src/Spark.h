#pragma once

#include "ofColor.h"
#include "ofxParticle3D.h"

// One line spark: a point mass drawn as a line from its position back to its trail.
class Spark {
public:
	Spark();

	// The trail (the line's tail) is the particle's previous position; its dead flag is the
	// spark's removal flag.
	ofVec3f& trailPos() { return particle.prevPosition; }
	const ofVec3f& trailPos() const { return particle.prevPosition; }
	bool isDead() const { return particle.bDead; }

	ofxParticle3D particle;
	ofColor color;
	// 0 at birth, 1 at the end of life.
	float age = 0;
	// Seconds.
	float lifespan = 1;
	// Its upward ray hit a body: it lies under the ground (or under a prop) and gets painted.
	bool bHitTerrain = false;
};
