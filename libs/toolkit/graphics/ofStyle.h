/*
 * Holds the full drawing state as one value: colors, fill, modes, smoothing, resolutions and line
 * width, each starting from the default given here.
 */
#pragma once

#include "ofColor.h"
#include "ofConstants.h"

// What ofPushStyle/ofPopStyle save and restore.
class ofStyle {
public:
	ofColor color{255, 255, 255, 255};
	ofColor bgColor{200, 200, 200, 255};
	ofPolyWindingMode polyMode = OF_POLY_WINDING_ODD;
	ofRectMode rectMode = OF_RECTMODE_CORNER;
	bool bFill = true;
	ofDrawBitmapMode drawBitmapMode = OF_BITMAPMODE_MODEL_BILLBOARD;
	ofBlendMode blendingMode = OF_BLENDMODE_ALPHA;
	bool smoothing = false;
	int circleResolution = 20;
	int sphereResolution = 20;
	int curveResolution = 20;
	float lineWidth = 1.0f;
};
