#pragma once
// A view of any drawable, under its name, at a fixed size (narrowed to the panel with its aspect
// kept). The drawable is not owned.

#include "ofBaseDraws.h"
#include "ofxCpControl.h"

class ofxCpDrawableRect : public ofxCpControl {
public:
	ofxCpDrawableRect(const std::string& name, ofBaseDraws* drawable, float width, float height);

	float getHeight(float width) const override;
	void draw(const ofRectangle& r, bool hover, bool active) override;

	// Where the drawable goes within the control's rectangle.
	ofRectangle viewRect(const ofRectangle& r) const;

private:
	ofBaseDraws* drawable;
	float viewWidth;
	float viewHeight;
};
