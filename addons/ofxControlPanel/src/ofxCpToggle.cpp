/*
 * A check box bound to a bool parameter. It draws a 14-pixel box, filled with an inset square when
 * the value is true. The value flips on the press itself, and the toggle keeps the pointer until
 * release. The settings file stores it as 1 or 0.
 */
#include "ofxCpToggle.h"

#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxCpSettingsFile.h"
#include "ofxCpTheme.h"

ofxCpToggle::ofxCpToggle(const ofParameter<bool>& parameter)
    : ofxCpControl(parameter.getName()), parameter(parameter) {}

float ofxCpToggle::getHeight(float) const { return ofxCpTheme::kTextHeight + 2; }

void ofxCpToggle::draw(const ofRectangle& r, bool hover, bool active) {
	const float box = ofxCpTheme::kTextHeight;
	ofFill();
	ofSetColor(hover || active ? ofxCpTheme::trackHover() : ofxCpTheme::track());
	ofRect(r.x, r.y + 1, box, box);
	if (parameter.get()) {
		ofSetColor(ofxCpTheme::fill());
		ofRect(r.x + 3, r.y + 4, box - 6, box - 6);
	}
	ofSetColor(hover ? ofxCpTheme::titleText() : ofxCpTheme::text());
	// The name starts 6 pixels after the box and is cut to the space left.
	drawText(fitText(getName(), r.width - box - 6), r.x + box + 6, r.y + 1);
}

bool ofxCpToggle::mousePressed(float x, float y, const ofRectangle& r) {
	if (!r.inside(x, y)) return false;
	parameter.set(!parameter.get());
	return true;
}

void ofxCpToggle::readValue(ofxXmlSettings& doc, const std::string& path) {
	std::string text;
	if (!ofxCpSettingsFile::readText(doc, path, text)) return;
	// Any number other than zero reads as true, so "2" or "0.5" turns the toggle on.
	parameter.set(ofToDouble(text) != 0.0);
}

void ofxCpToggle::writeValue(ofxXmlSettings& doc, const std::string& path) const {
	doc.setValue(path, ofxCpSettingsFile::valueText(parameter.get()));
}
