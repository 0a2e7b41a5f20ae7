#pragma once

#include "ofColor.h"
#include "ofVec3f.h"
#include "ofxParticle3D.h"

// One triangle broken off the head: a point mass at its centre with its corners around it. It is
// launched with the motion its face had, drifts on noise, spins, rises and fades to black.
class HeadBreakParticle {
public:
	// One frame: t the elapsed time, f the frame time × 60, headPos the head's position. Sets the
	// dead flag once the centre rises above y 200.
	void step(float t, float f, const ofVec3f& headPos);
	// Grey by life: white at 1, black from 0.5 on.
	ofFloatColor colour() const;

	ofVec3f normal;
	ofVec3f spinAxis;
	ofVec3f push;
	ofxParticle3D particle;
	ofVec3f offsets[3];
	bool bLaunched = false;
	float lifespan = 1;
	float life = 1;
	// The face it came from; read only by the launch in the same break.
	int faceIndex = 0;
};
