/*
 * Fixed pixel metrics and colours read by the panel and every control. The metrics add up to
 * control heights: for example, a slider needs 14 + 2 + 9 = 25 pixels and a toggle 16.
 */
#pragma once
// Colours and metrics shared by the panel and its controls.

#include "ofColor.h"

struct ofxCpTheme {
	// Metrics in pixels.
	static constexpr float kTitleHeight = 22;
	static constexpr float kPadding = 8;
	static constexpr float kSpacing = 5;
	static constexpr float kTextHeight = 14;   // one line of the bitmap font
	// drawText adds this to a line's top to place the bitmap string's baseline.
	static constexpr float kTextBaseline = 11; // baseline below the top of a line
	// All text measuring and cutting use this, treating the bitmap font as fixed width.
	static constexpr float kCharWidth = 8;
	static constexpr float kBarHeight = 9;
	static constexpr float kButtonHeight = 20;
	static constexpr float kTitleButtonSize = 16;

	// Colours given without alpha are opaque, while the panel background and title bar are
	// slightly see-through.
	static ofColor panel() { return ofColor(18, 20, 26, 215); }
	static ofColor border() { return ofColor(90, 96, 110, 230); }
	static ofColor titleBar() { return ofColor(38, 44, 58, 240); }
	static ofColor titleText() { return ofColor(235, 238, 245); }
	static ofColor text() { return ofColor(205, 210, 220); }
	static ofColor dimText() { return ofColor(150, 158, 172); }
	static ofColor valueText() { return ofColor(255, 214, 120); }
	static ofColor header() { return ofColor(120, 200, 255); }
	static ofColor track() { return ofColor(52, 58, 70, 255); }
	static ofColor trackHover() { return ofColor(70, 78, 94, 255); }
	static ofColor fill() { return ofColor(64, 150, 230, 255); }
	static ofColor fillActive() { return ofColor(110, 190, 255, 255); }
	static ofColor button() { return ofColor(50, 56, 70, 255); }
	static ofColor buttonHover() { return ofColor(72, 82, 102, 255); }
	static ofColor buttonActive() { return ofColor(64, 150, 230, 255); }
	static ofColor hoverOutline() { return ofColor(140, 200, 255, 160); }
};
