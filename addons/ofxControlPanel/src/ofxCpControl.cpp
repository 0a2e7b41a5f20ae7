/*
 * Supplies the defaults that most controls keep: ignore the pointer and hold no settings value.
 * Also supplies the shared text helpers, which measure text at a fixed kCharWidth per byte of the
 * bitmap font.
 */
#include "ofxCpControl.h"

#include <utility>

#include "ofGraphics.h"
#include "ofxCpTheme.h"

ofxCpControl::ofxCpControl(std::string name) : name(std::move(name)) {}
ofxCpControl::~ofxCpControl() = default;

bool ofxCpControl::mousePressed(float, float, const ofRectangle&) { return false; }
void ofxCpControl::mouseDragged(float, float, const ofRectangle&) {}
void ofxCpControl::mouseReleased(float, float, const ofRectangle&) {}

bool ofxCpControl::hasValue() const { return false; }
void ofxCpControl::readValue(ofxXmlSettings&, const std::string&) {}
void ofxCpControl::writeValue(ofxXmlSettings&, const std::string&) const {}

void ofxCpControl::drawText(const std::string& text, float x, float top) {
	ofDrawBitmapString(text, x, top + ofxCpTheme::kTextBaseline);
}

std::string ofxCpControl::fitText(const std::string& text, float width) {
	// With kCharWidth 8, a width of 40 gives 5 cells, so "Radius" becomes "Radi~"; a width under 8
	// pixels gives an empty string.
	const auto fits = static_cast<std::size_t>(width / ofxCpTheme::kCharWidth);
	if (text.size() <= fits) return text;
	if (fits == 0) return std::string();
	return text.substr(0, fits - 1) + "~";
}

float ofxCpControl::textWidth(const std::string& text) {
	return static_cast<float>(text.size()) * ofxCpTheme::kCharWidth;
}
