#pragma once
// A check box bound to a bool parameter; a press flips it.

#include "ofParameter.h"
#include "ofxCpControl.h"

class ofxCpToggle : public ofxCpControl {
public:
	explicit ofxCpToggle(const ofParameter<bool>& parameter);

	float getHeight(float width) const override;
	void draw(const ofRectangle& r, bool hover, bool active) override;
	bool mousePressed(float x, float y, const ofRectangle& r) override;

	bool hasValue() const override { return true; }
	void readValue(ofxXmlSettings& doc, const std::string& path) override;
	void writeValue(ofxXmlSettings& doc, const std::string& path) const override;

private:
	ofParameter<bool> parameter; // a handle to the program's value
};
