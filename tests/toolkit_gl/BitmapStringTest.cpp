// Bitmap text cells: 8 px advance, 11 px above and 3 px below the baseline, 13.6 px lines,
// tabs to 8 columns, in every draw mode that lands in the same place in plain 2D.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "GLTestContext.h"
#include "ofGLRenderer.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"

namespace {

class BitmapString : public GLFrameTest {
protected:
	void SetUp() override {
		GLFrameTest::SetUp();
		ofSetColor(255);
	}
};

// Counts lit pixels inside and outside the given cells.
struct Cells {
	std::vector<ofRectangle> boxes;
	bool contains(int x, int y) const {
		for (const ofRectangle& r : boxes) {
			if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
		}
		return false;
	}
};

void expectExactlyCellsLit(const ofPixels& pix, const Cells& cells, const std::string& picture) {
	int litInside = 0, litOutside = 0, dark = 0;
	for (int y = 0; y < pix.getHeight(); ++y) {
		for (int x = 0; x < pix.getWidth(); ++x) {
			bool lit = pix.getColor(x, y).r > 128;
			if (cells.contains(x, y)) {
				lit ? ++litInside : ++dark;
			} else if (lit) {
				++litOutside;
			}
		}
	}
	EXPECT_EQ(litOutside, 0);
	EXPECT_EQ(dark, 0);
	EXPECT_GT(litInside, 0);
	GLTestContext::saveIfFailed(pix, picture);
}

// The solid block (code 127) fills its whole cell.
const std::string kBlock = "\x7f";

TEST_F(BitmapString, BlockFillsTheCellAroundTheBaseline) {
	ofDrawBitmapString(kBlock, 20, 30);
	expectExactlyCellsLit(GLTestContext::readWindow(), Cells{{ofRectangle(20, 19, 8, 14)}}, "bitmap_block");
}

TEST_F(BitmapString, AdvanceTabsAndNewlines) {
	// Control bytes and bytes above 127 are skipped without advancing.
	ofDrawBitmapString(kBlock + "\x01" + kBlock + "\t" + kBlock + "\xc3\n" + kBlock, 10, 30);
	// Second line baseline 43.6: pixel rows whose centres lie in [32.6, 46.6).
	expectExactlyCellsLit(GLTestContext::readWindow(),
	                      Cells{{ofRectangle(10, 19, 16, 14), ofRectangle(74, 19, 8, 14), ofRectangle(10, 33, 8, 14)}},
	                      "bitmap_layout");
}

TEST_F(BitmapString, ModesAgreeInPlainTwoD) {
	for (ofDrawBitmapMode mode :
	     {OF_BITMAPMODE_SIMPLE, OF_BITMAPMODE_MODEL, OF_BITMAPMODE_MODEL_BILLBOARD, OF_BITMAPMODE_SCREEN}) {
		ofClear(0, 0, 0, 255);
		ofSetDrawBitmapMode(mode);
		ofDrawBitmapString(kBlock, 40, 50);
		SCOPED_TRACE(mode);
		expectExactlyCellsLit(GLTestContext::readWindow(), Cells{{ofRectangle(40, 39, 8, 14)}}, "bitmap_mode");
	}
	ofSetDrawBitmapMode(OF_BITMAPMODE_MODEL_BILLBOARD);
}

TEST_F(BitmapString, BillboardFollowsTranslateButNotScale) {
	ofPushMatrix();
	ofTranslate(5, 5);
	ofScale(3, 3);
	ofDrawBitmapString(kBlock, 10, 10); // anchor lands at 5 + 30
	ofPopMatrix();
	expectExactlyCellsLit(GLTestContext::readWindow(), Cells{{ofRectangle(35, 24, 8, 14)}}, "bitmap_billboard");
}

TEST_F(BitmapString, LeavesBlendingOnAndRestoresTheBlendFunction) {
	ofEnableBlendMode(OF_BLENDMODE_ADD);
	ofDisableAlphaBlending();
	glBlendFunc(GL_ONE, GL_ONE);
	ofDrawBitmapString("x", 10, 10);
	EXPECT_TRUE(glIsEnabled(GL_BLEND));
	GLint src = 0, dst = 0;
	glGetIntegerv(GL_BLEND_SRC, &src);
	glGetIntegerv(GL_BLEND_DST, &dst);
	EXPECT_EQ(src, GL_ONE);
	EXPECT_EQ(dst, GL_ONE);
}

TEST_F(BitmapString, HighlightBoxPadsTheText) {
	ofDrawBitmapStringHighlight("ab", 20, 30, ofColor(0, 255, 0), ofColor(255, 0, 0));
	ofPixels pix = GLTestContext::readWindow();
	// 4 px around two cells: x 16..40, y 15..
	EXPECT_TRUE(near(pix.getColor(17, 17), ofColor(0, 255, 0)));
	EXPECT_TRUE(near(pix.getColor(14, 17), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(38, 17), ofColor(0, 255, 0)));
	EXPECT_TRUE(near(pix.getColor(41, 17), ofColor(0, 0, 0)));
	GLTestContext::saveIfFailed(pix, "bitmap_highlight");
}

} // namespace
