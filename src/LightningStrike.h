#pragma once

#include "ofColor.h"
#include "ofVec3f.h"

// One beam of light at an arriving dog: a tall band in the dog's colour with a breathing white
// core, turned towards the camera; it flashes up within three frames, holds, fades out, and
// burns a disc of its colour into the terrain's canvas meanwhile. Main thread only.
class LightningStrike {
public:
	// Draws riseTime, then fadeTime, from the random source; birthTime is now.
	LightningStrike();

	// direction: from the foot to the top; position: the foot.
	void setup(ofVec3f direction, ofVec3f position, float maxWidth, ofColor color);
	void update(float dt);
	// Inside the camera.
	void draw();
	// With the terrain's canvas bound; the canvas size plays no part.
	void drawIntoTerrain(float width, float height);

	// Half-width of the band at its foot: amount x maxWidth.
	float width = 0;
	// Half-width of the white core.
	float flickerWidth = 0;
	float length = 55;
	ofColor color;
	ofVec3f position;
	ofVec3f direction;
	float birthTime = 0;
	// Seconds after birth the beam grows and holds.
	float riseTime = 0.2f;
	// Seconds to fade from full strength to nothing.
	float fadeTime = 0.1f;
	// Strength, 0 to 1.
	float amount = 0.1f;
	bool bRemove = false;
	// Half-width at full strength.
	float maxWidth = 0;
};
