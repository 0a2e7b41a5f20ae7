#pragma once

#include "ofColor.h"
#include "ofTexture.h"

#include "BeatDetection/BeatListener.h"

// The glow behind every scene, on a plane 220 units ahead of the camera; every beat brightens
// the glow and turns the circle from red towards yellow, then both fade back.
class BackgroundManager {
public:
	void setup();
	void update(float dt);
	// Between the camera's begin and end, before anything else.
	void draw();
	void beatEvent(BeatCode code, BinRect const* band);

	// What a draw at the current pulse uses.
	int glowGrey() const;
	ofColor circleColor() const;

	ofTexture glowTex;
	ofTexture circleTex;
	float pulse = 0;
};
