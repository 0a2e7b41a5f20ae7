/*
 * Draws a borrowed drawable under a one-line caption, at the requested size, shrunk in proportion
 * when the panel is narrower.
 */
#include "ofxCpDrawableRect.h"

#include <algorithm>

#include "ofGraphics.h"
#include "ofxCpTheme.h"

ofxCpDrawableRect::ofxCpDrawableRect(const std::string& name, ofBaseDraws* drawable, float width, float height)
    : ofxCpControl(name), drawable(drawable), viewWidth(std::max(0.f, width)), viewHeight(std::max(0.f, height)) {}

ofRectangle ofxCpDrawableRect::viewRect(const ofRectangle& r) const {
	float w = viewWidth, h = viewHeight;
	// A 640x480 view in 284 pixels becomes 284x213; a view narrower than r is never widened.
	if (w > r.width && w > 0) {
		h *= r.width / w;
		w = r.width;
	}
	return ofRectangle(r.x, r.y + ofxCpTheme::kTextHeight + 2, w, h);
}

float ofxCpDrawableRect::getHeight(float width) const {
	return ofxCpTheme::kTextHeight + 2 + viewRect(ofRectangle(0, 0, width, 0)).height;
}

void ofxCpDrawableRect::draw(const ofRectangle& r, bool, bool) {
	ofSetColor(ofxCpTheme::dimText());
	drawText(fitText(getName(), r.width), r.x, r.y);
	const ofRectangle view = viewRect(r);
	if (!drawable || view.width <= 0 || view.height <= 0) return;
	// The push and pop keep the white tint, and any style the drawable sets, from reaching later
	// controls.
	ofPushStyle();
	ofSetColor(255);
	drawable->draw(view.x, view.y, view.width, view.height);
	ofPopStyle();
}
