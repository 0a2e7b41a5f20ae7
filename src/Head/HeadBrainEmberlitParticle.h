#pragma once

#include "ofVec3f.h"
#include "ofxParticle3D.h"

// One end of one line of the song word's outline, flying from the line's midpoint to its vertex.
struct HeadBrainEmberlitParticle {
	ofVec3f target;
	ofVec3f start;
	// Its position is the current point.
	ofxParticle3D particle;
	float progress = 0;
	float speed = 0;
	float wobble = 0;
	// Elapsed seconds at which travel starts; far in the future until the word starts.
	float startTime = 0;
};
