#pragma once

#include <string>

#include "ofColor.h"
#include "ofPoint.h"
#include "ofRectangle.h"

// The built-in bitmap font: 8 px advance, 8x14 cells (11 px above the baseline,
// 3 below), 13.6 px line height, tabs to the next multiple of 8 columns.
class ofBitmapFont {
public:
	static constexpr int kAdvance = 8;
	static constexpr int kCellHeight = 14;
	static constexpr int kAscent = 11;
	static constexpr float kLineHeight = 8 * 1.7f;

	static void drawString(const std::string& text, float x, float y, float z);
	static void drawStringHighlight(const std::string& text, const ofPoint& position, const ofColor& background,
	                                const ofColor& foreground);
	// Box covering the text's cells, in y-down coordinates.
	static ofRectangle getBoundingBox(const std::string& text, float x, float y);
	// Row r (0 = top of the cell) of a glyph, bit 7 = leftmost pixel.
	static unsigned char glyphRow(unsigned char c, int row);
};
