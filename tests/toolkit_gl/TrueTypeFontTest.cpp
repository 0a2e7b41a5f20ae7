// FreeType fonts: metrics, ink bounding boxes, outlines, and text drawn where the box says.

#include <gtest/gtest.h>

#include <filesystem>

#include "ofTrueTypeFont.h"

#ifdef KELVORY_GL_FONT_DRAW_TESTS
#include "GLTestContext.h"
#include "ofCamera.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#endif

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TrueTypeFont : public ::testing::Test {
protected:
	void SetUp() override {
		if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "DejaVu Sans not installed";
	}
};

#ifndef KELVORY_GL_FONT_DRAW_TESTS

TEST_F(TrueTypeFont, MetricsAndBoundingBoxes) {
	ofTrueTypeFont font;
	ASSERT_TRUE(font.loadFont(kFont, 12));
	EXPECT_TRUE(font.isLoaded());
	EXPECT_EQ(font.getNumCharacters(), 95);
	EXPECT_NEAR(font.getLineHeight(), 17.16f, 1e-4);

	ofRectangle h = font.getStringBoundingBox("H", 100, 50);
	// 12 pt at 96 dpi is a 16 px em: a capital stands roughly 11-13 px above the baseline.
	EXPECT_NEAR(h.getMaxY(), 50, 0.01);
	EXPECT_GE(h.height, 10);
	EXPECT_LE(h.height, 13);
	EXPECT_GT(h.x, 100);
	EXPECT_FLOAT_EQ(font.stringWidth("H"), h.width);

	// A second line goes down by the line height.
	ofRectangle two = font.getStringBoundingBox("H\nH", 0, 0);
	EXPECT_NEAR(two.height, h.height + font.getLineHeight(), 0.01);
	// Leading spaces shift the ink, trailing ones do not widen it.
	EXPECT_GT(font.getStringBoundingBox(" H", 0, 0).x, font.getStringBoundingBox("H", 0, 0).x);
	EXPECT_FLOAT_EQ(font.stringWidth("H  "), font.stringWidth("H"));
	font.setLetterSpacing(2);
	EXPECT_GT(font.stringWidth("HH"), h.width * 2);

	EXPECT_EQ(font.getStringBoundingBox("", 5, 5), ofRectangle(0, 0, 0, 0));
	EXPECT_EQ(font.getStringBoundingBox("   ", 5, 5), ofRectangle(-1, -1, 0, 0));
}

TEST_F(TrueTypeFont, MissingFontFailsAndSystemNamesResolve) {
	ofTrueTypeFont font;
	EXPECT_FALSE(font.loadFont("/nonexistent/NoSuchFont.otf", 12));
	EXPECT_FALSE(font.isLoaded());
	EXPECT_EQ(font.getStringBoundingBox("abc", 0, 0), ofRectangle(0, 0, 0, 0));
	EXPECT_TRUE(font.loadFont(OF_TTF_SANS, 10));
}

TEST_F(TrueTypeFont, OutlinesPerGlyphAtThePen) {
	ofTrueTypeFont font;
	ASSERT_TRUE(font.loadFont(kFont, 24, true, false, true));
	std::vector<ofPath> down = font.getStringAsPoints("o l", true);
	ASSERT_EQ(down.size(), 2u);
	ASSERT_FALSE(down[0].getOutline().empty());
	// "o" has an outer and an inner contour.
	EXPECT_EQ(down[0].getOutline().size(), 2u);
	ofRectangle o = down[0].getOutline()[0].getBoundingBox();
	EXPECT_LT(o.y, 0); // above the baseline is negative y when flipped
	std::vector<ofPath> up = font.getStringAsPoints("o l", false);
	EXPECT_GT(up[0].getOutline()[0].getBoundingBox().getMaxY(), 0);
	// The second glyph sits after the advance of "o" and a space.
	ofRectangle l = down[1].getOutline()[0].getBoundingBox();
	EXPECT_GT(l.x, o.getMaxX());

	ofTrueTypeFont plain;
	ASSERT_TRUE(plain.loadFont(kFont, 24));
	EXPECT_TRUE(plain.getStringAsPoints("o", true).empty());
}

TEST_F(TrueTypeFont, FullCharacterSetMapsUtf8) {
	ofTrueTypeFont font;
	ASSERT_TRUE(font.loadFont(kFont, 12, true, true, true));
	EXPECT_EQ(font.getNumCharacters(), 223);
	EXPECT_EQ(font.getStringAsPoints("\xc3\xa9\xe2\x82\xac", true).size(), 2u); // é and €
	EXPECT_EQ(font.getStringAsPoints("\xe2\x82", true).size(), 0u);             // truncated sequence
}

#else

class TrueTypeDraw : public GLFrameTest {
protected:
	void SetUp() override {
		if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "DejaVu Sans not installed";
		GLFrameTest::SetUp();
		ofSetColor(255);
	}
};

ofRectangle inkBounds(const ofPixels& pix) {
	int minX = pix.getWidth(), minY = pix.getHeight(), maxX = -1, maxY = -1;
	for (int y = 0; y < pix.getHeight(); ++y) {
		for (int x = 0; x < pix.getWidth(); ++x) {
			if (pix.getColor(x, y).r > 100) {
				minX = std::min(minX, x);
				maxX = std::max(maxX, x);
				minY = std::min(minY, y);
				maxY = std::max(maxY, y);
			}
		}
	}
	return maxX < 0 ? ofRectangle() : ofRectangle(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST_F(TrueTypeDraw, InkLandsInsideTheBoundingBox) {
	ofTrueTypeFont font;
	ASSERT_TRUE(font.loadFont(kFont, 16));
	font.drawString("Hg", 20, 60);
	ofPixels pix = GLTestContext::readWindow();
	ofRectangle drawn = inkBounds(pix);
	ofRectangle box = font.getStringBoundingBox("Hg", 20, 60);
	EXPECT_NEAR(drawn.x, box.x, 1.5);
	EXPECT_NEAR(drawn.y, box.y, 1.5);
	EXPECT_NEAR(drawn.getMaxX(), box.getMaxX(), 1.5);
	EXPECT_NEAR(drawn.getMaxY(), box.getMaxY(), 1.5);
	GLTestContext::saveIfFailed(pix, "ttf_bounds");
}

// "T": the bar is at the top, so the top ink row is much wider than the bottom one.
void expectUprightT(const ofPixels& pix) {
	ofRectangle ink = inkBounds(pix);
	ASSERT_GT(ink.height, 4);
	auto rowWidth = [&](int y) {
		int n = 0;
		for (int x = 0; x < pix.getWidth(); ++x) n += pix.getColor(x, y).r > 100;
		return n;
	};
	EXPECT_GT(rowWidth(static_cast<int>(ink.y)), 2 * rowWidth(static_cast<int>(ink.getMaxY()) - 1));
}

TEST_F(TrueTypeDraw, UprightInTwoDAndInACamera) {
	ofTrueTypeFont font;
	ASSERT_TRUE(font.loadFont(kFont, 24));
	font.drawString("T", 40, 60);
	ofPixels flat = GLTestContext::readWindow();
	expectUprightT(flat);
	GLTestContext::saveIfFailed(flat, "ttf_upright_2d");

	ofClear(0, 0, 0, 255);
	ofCamera cam;
	cam.setPosition(0, 0, 100);
	cam.begin();
	font.drawString("T", -5, 0);
	cam.end();
	ofPixels inCamera = GLTestContext::readWindow();
	expectUprightT(inCamera);
	GLTestContext::saveIfFailed(inCamera, "ttf_upright_camera");
}

#endif

} // namespace
