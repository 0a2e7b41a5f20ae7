#pragma once

#include "ofRectangle.h"
#include "ofPoint.h"

// Anything that can be drawn at a position and size (textures, images, fbos, views).
class ofBaseDraws {
public:
	virtual ~ofBaseDraws() {}
	virtual void draw(float x, float y) = 0;
	virtual void draw(float x, float y, float w, float h) = 0;
	virtual void draw(const ofVec3f& point) { draw(point.x, point.y); }
	virtual void draw(const ofRectangle& rect) { draw(rect.x, rect.y, rect.width, rect.height); }
	virtual void draw(const ofVec3f& point, float w, float h) { draw(point.x, point.y, w, h); }
	virtual float getHeight() = 0;
	virtual float getWidth() = 0;
	virtual void setAnchorPercent(float, float) {}
	virtual void setAnchorPoint(float, float) {}
	virtual void resetAnchor() {}
};
