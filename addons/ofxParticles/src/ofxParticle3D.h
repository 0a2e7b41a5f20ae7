#pragma once

#include "ofVec3f.h"

// A point mass. Its users integrate it themselves: forces gather in the acceleration, and
// damping replaces the acceleration with one that pulls the velocity towards zero.
class ofxParticle3D {
public:
	ofxParticle3D() = default;
	explicit ofxParticle3D(const ofVec3f& pos) : position(pos), prevPosition(pos) {}

	// acceleration += force
	void addForce(const ofVec3f& force);
	// acceleration = (acceleration - velocity) * damping
	void addDamping(float damping);

	ofVec3f position;
	ofVec3f velocity;
	ofVec3f acceleration;
	float mass = 1;
	// Where the particle was when its user last recorded it; the position when made.
	ofVec3f prevPosition;
	bool bDead = false;
};
