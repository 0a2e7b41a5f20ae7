#pragma once
#include "ofColor.h"
#include "ofParameter.h"
#include "ofRectangle.h"

// One frequency band of a beat detector. Its rectangle geometry is unused; scenes read `pulse`.
class BinRect : public ofRectangle {
public:
	BinRect();
	virtual ~BinRect();

	float pulse = 0;   // 1 at a beat of the band, then decays with every detector update
	float prevAvg = 0; // band average of the update before
	float avg = 0;     // band average of this update
	ofColor color;
	ofParameter<float> start; // lower edge, a fraction of the spectrum
	ofParameter<float> end;   // upper edge, a fraction of the spectrum
	int beatCount = 0;
	float delta = 0;           // max(0, avg - prevAvg)
	int index = 0;             // place in the detector's band list and the code of its beats
	ofParameter<float> thresh; // the rise of avg that makes a beat
	float lastBeatTime = 0;    // elapsed seconds at the last beat
	float rms = 0;
	float smoothRms = 0;
};
