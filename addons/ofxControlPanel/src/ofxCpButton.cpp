/*
 * A push button drawn as a filled box with its label centred. A press inside takes the pointer,
 * and the action runs only when that press is released inside the same rectangle.
 */
#include "ofxCpButton.h"

#include <utility>

#include "ofGraphics.h"
#include "ofxCpTheme.h"

ofxCpButton::ofxCpButton(const std::string& label, std::function<void()> action)
    : ofxCpControl(label), action(std::move(action)) {}

float ofxCpButton::getHeight(float) const { return ofxCpTheme::kButtonHeight; }

void ofxCpButton::draw(const ofRectangle& r, bool hover, bool active) {
	ofFill();
	ofSetColor(active ? ofxCpTheme::buttonActive() : hover ? ofxCpTheme::buttonHover() : ofxCpTheme::button());
	ofRect(r);
	ofSetColor(ofxCpTheme::titleText());
	const std::string text = fitText(getName(), r.width - 4);
	drawText(text, r.x + (r.width - textWidth(text)) / 2, r.y + (r.height - ofxCpTheme::kTextHeight) / 2);
}

// Only a press inside takes the pointer, so only then does the release below arrive.
bool ofxCpButton::mousePressed(float x, float y, const ofRectangle& r) { return r.inside(x, y); }

void ofxCpButton::mouseReleased(float x, float y, const ofRectangle& r) {
	// An empty action is skipped, and releasing outside cancels the press.
	if (r.inside(x, y) && action) action();
}
