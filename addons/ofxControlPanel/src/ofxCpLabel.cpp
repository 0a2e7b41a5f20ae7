/*
 * Draws a label either as dim plain text or as a heading. A heading is pushed 6 pixels down, with
 * a faint one-pixel rule along its bottom edge. A parameter label reads the parameter's value each
 * time it draws.
 */
#include "ofxCpLabel.h"

#include "ofGraphics.h"
#include "ofxCpTheme.h"

ofxCpLabel::ofxCpLabel(const std::string& text, Style style) : ofxCpControl(text), style(style) {}

ofxCpLabel::ofxCpLabel(const ofParameter<std::string>& parameter)
    : ofxCpControl(parameter.getName()), style(Style::Plain), showsParameter(true), parameter(parameter) {}

// Built on each call, so a changed string parameter shows on the next frame.
std::string ofxCpLabel::getText() const { return showsParameter ? getName() + ": " + parameter.get() : getName(); }

float ofxCpLabel::getHeight(float) const {
	// A heading gets room above it, setting its group apart from what came before.
	return style == Style::Heading ? ofxCpTheme::kTextHeight + 8 : ofxCpTheme::kTextHeight;
}

void ofxCpLabel::draw(const ofRectangle& r, bool, bool) {
	if (style == Style::Heading) {
		const float top = r.y + 6;
		ofSetColor(ofxCpTheme::header());
		drawText(fitText(getText(), r.width), r.x, top);
		ofFill();
		ofSetColor(ofxCpTheme::header(), 90);
		ofRect(r.x, r.y + r.height, r.width, 1);
		return;
	}
	ofSetColor(ofxCpTheme::dimText());
	drawText(fitText(getText(), r.width), r.x, r.y);
}
