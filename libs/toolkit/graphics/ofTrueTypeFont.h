#pragma once

#include <string>
#include <vector>

#include "ofPath.h"
#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofTexture.h"

struct FT_FaceRec_;

#define OF_TTF_SANS "sans-serif"
#define OF_TTF_SERIF "serif"
#define OF_TTF_MONO "mono"

// A FreeType font rendered into one texture atlas, with optional glyph outlines.
// Layout starts at the left end of the baseline; sizes are points at the global dpi (96).
class ofTrueTypeFont {
public:
	ofTrueTypeFont() = default;

	static void setGlobalDpi(int dpi);

	bool loadFont(const std::string& filename, int fontsize, bool bAntiAliased = true, bool bFullCharacterSet = false,
	              bool makeContours = false, float simplifyAmt = 0.3f, int dpi = 0);
	bool isLoaded() const { return bLoaded; }
	bool isAntiAliased() const { return bAntiAliased; }
	bool hasFullCharacterSet() const { return bFullCharacterSet; }
	int getSize() const { return fontSize; }
	int getNumCharacters() const { return static_cast<int>(glyphs.size()); }

	float getLineHeight() const { return lineHeight; }
	void setLineHeight(float height) { lineHeight = height; }
	float getLetterSpacing() const { return letterSpacing; }
	void setLetterSpacing(float spacing) { letterSpacing = spacing; }
	float getSpaceSize() const { return spaceSize; }
	void setSpaceSize(float size) { spaceSize = size; }

	// Ink bounds in y-down coordinates around the baseline at (x, y).
	ofRectangle getStringBoundingBox(const std::string& s, float x, float y) const;
	float stringWidth(const std::string& s) const;
	float stringHeight(const std::string& s) const;

	void drawString(const std::string& s, float x, float y);
	void drawStringAsShapes(const std::string& s, float x, float y);
	ofPath getCharacterAsPoints(int character, bool vflip);
	ofPath getCharacterAsPoints(int character);
	std::vector<ofPath> getStringAsPoints(const std::string& s, bool vflip);
	std::vector<ofPath> getStringAsPoints(const std::string& s);

private:
	struct Glyph {
		int advance = 0; // whole pixels
		int left = 0;
		int top = 0;
		int width = 0;
		int rows = 0;
		float t1 = 0, v1 = 0, t2 = 0, v2 = 0; // atlas coordinates
		ofPath outlineDown;                   // y down (y negated)
		ofPath outlineUp;
	};
	// The loading steps: each glyph's metrics, outlines and coverage bitmap, then one atlas of
	// the bitmaps.
	std::vector<ofPixels> renderGlyphs(FT_FaceRec_* face, float simplifyAmt);
	void packAtlas(const std::vector<ofPixels>& bitmaps);
	const Glyph* glyphFor(unsigned char c) const;
	std::string toDrawnBytes(const std::string& s) const;
	ofTexture& atlasTexture();

	bool bLoaded = false;
	bool bAntiAliased = true;
	bool bFullCharacterSet = false;
	bool bMakeContours = false;
	int fontSize = 0;
	float lineHeight = 0;
	float letterSpacing = 1;
	float spaceSize = 1;
	std::vector<Glyph> glyphs; // codes 33 upwards
	ofPixels atlas;
	ofTexture texture;
	unsigned textureGeneration = 0;
};
