#pragma once
// A push button: fires its action when a press on it is released on it.

#include <functional>

#include "ofxCpControl.h"

class ofxCpButton : public ofxCpControl {
public:
	ofxCpButton(const std::string& label, std::function<void()> action);

	float getHeight(float width) const override;
	void draw(const ofRectangle& r, bool hover, bool active) override;
	bool mousePressed(float x, float y, const ofRectangle& r) override;
	void mouseReleased(float x, float y, const ofRectangle& r) override;

private:
	std::function<void()> action;
};
