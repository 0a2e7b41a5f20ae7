// Textures are drawn upright in 2D and in a camera, for rectangle and 2D targets,
// and a screen grab drawn back looks like the screen.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "ofGLRenderer.h"
#include "ofCamera.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofTexture.h"

namespace {

// Top half red, bottom half blue.
ofPixels redOverBlue() {
	// 4 × 4 pixels, with rows 0–1 red and rows 2–3 blue.
	ofPixels pix;
	pix.allocate(4, 4, 3);
	for (int y = 0; y < 4; ++y) {
		for (int x = 0; x < 4; ++x) {
			pix.setColor(x, y, y < 2 ? ofColor(255, 0, 0) : ofColor(0, 0, 255));
		}
	}
	return pix;
}

// arb selects rectangle textures instead of 2D ones. inCamera draws through a perspective camera
// instead of the default 2D view.
struct TextureCase {
	const char* name;
	bool arb;
	bool inCamera;
};

class TextureDraw : public GLFrameTest, public ::testing::WithParamInterface<TextureCase> {
protected:
	// Turns ARB textures back on so later tests start with rectangle textures whatever this case
	// chose.
	void TearDown() override { ofEnableArbTex(); }
};

TEST_P(TextureDraw, RowZeroIsDrawnAtTheTop) {
	const TextureCase& c = GetParam();
	// This must come before allocate(), because the target is fixed at allocation.
	if (c.arb)
		ofEnableArbTex();
	else
		ofDisableArbTex();
	ofTexture tex;
	tex.allocate(redOverBlue());
	tex.loadData(redOverBlue());
	// Nearest filtering keeps sampled pixels pure red or blue instead of blended.
	tex.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
	EXPECT_EQ(tex.getTextureData().textureTarget, c.arb ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D);
	ofSetColor(255);
	ofVec3f top, bottom;
	if (c.inCamera) {
		ofCamera cam;
		cam.setPosition(0, 0, 100);
		cam.begin();
		// The quad spans -20…20 in world units, so y = 10 falls in the top half and y = -10 in the
		// bottom half.
		tex.draw(-20, -20, 40, 40);
		cam.end();
		ofRectangle vp(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
		top = cam.worldToScreen(ofVec3f(0, 10, 0), vp);
		bottom = cam.worldToScreen(ofVec3f(0, -10, 0), vp);
	} else {
		// The quad covers 20…60, so y = 30 is in the red half and y = 50 in the blue half.
		tex.draw(20, 20, 40, 40);
		top.set(40, 30, 0);
		bottom.set(40, 50, 0);
	}
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(top.x), static_cast<int>(top.y)), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(bottom.x), static_cast<int>(bottom.y)), ofColor(0, 0, 255)));
	GLTestContext::saveIfFailed(pix, std::string("texture_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Targets, TextureDraw,
                         ::testing::Values(TextureCase{"Rect2D", true, false}, TextureCase{"Tex2D2D", false, false},
                                           TextureCase{"RectCamera", true, true},
                                           TextureCase{"Tex2DCamera", false, true}),
                         [](const ::testing::TestParamInfo<TextureCase>& info) { return info.param.name; });

class Texture : public GLFrameTest {};

TEST_F(Texture, AnchorAndCentreModeShiftTheQuad) {
	ofTexture tex;
	tex.allocate(redOverBlue());
	tex.loadData(redOverBlue());
	ofSetColor(255);
	// An anchor of 0.5 on a 20-pixel quad shifts it back 10 pixels. Pixel (31,32) falls in its red
	// top half, and (29,32) lies outside.
	tex.setAnchorPercent(0.5f, 0.5f);
	tex.draw(40, 40, 20, 20); // covers 30..50
	tex.resetAnchor();
	// Centre mode also shifts by half the size. (91,48) falls in the blue bottom half, and
	// (111,48) is past the right edge.
	ofSetRectMode(OF_RECTMODE_CENTER);
	tex.draw(100, 40, 20, 20); // covers 90..110
	ofSetRectMode(OF_RECTMODE_CORNER);
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(31, 32), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(29, 32), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(91, 48), ofColor(0, 0, 255)));
	EXPECT_TRUE(near(pix.getColor(111, 48), ofColor(0, 0, 0)));
	GLTestContext::saveIfFailed(pix, "texture_anchor");
}

TEST_F(Texture, ScreenDataDrawsBackUpright) {
	ofSetColor(255, 0, 0);
	ofRect(0, 0, 160, 60);
	ofSetColor(0, 0, 255);
	ofRect(0, 60, 160, 60);
	ofTexture tex;
	// The grab is stored bottom row first, and the flip flag makes draw() turn it upright.
	tex.loadScreenData(0, 0, 160, 120);
	EXPECT_TRUE(tex.getTextureData().bFlipTexture);
	ofClear(0, 0, 0, 255);
	ofSetColor(255);
	tex.draw(0, 0);
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(80, 10), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(80, 110), ofColor(0, 0, 255)));

	ofPixels back;
	tex.readToPixels(back);
	ASSERT_EQ(back.getWidth(), 160);
	// The grabbed data itself is bottom row first.
	EXPECT_TRUE(near(back.getColor(80, 0), ofColor(0, 0, 255)));
	GLTestContext::saveIfFailed(pix, "texture_screen_data");
}

TEST_F(Texture, GrabScreenGivesTopRowFirstRgb) {
	ofSetColor(255, 0, 0);
	ofRect(0, 0, 160, 30);
	ofImage img;
	// grabScreen converts to top-row-first RGB, so row 5 is in the red band (0…30) and row 100 is
	// still black.
	img.grabScreen(0, 0, 160, 120);
	ASSERT_EQ(img.getPixelsRef().getNumChannels(), 3);
	EXPECT_TRUE(near(img.getColor(10, 5), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(img.getColor(10, 100), ofColor(0, 0, 0)));
}

TEST_F(Texture, InvalidSizeAllocatesNothing) {
	ofTexture tex;
	// A zero width allocates nothing. The draw and read that follow must do nothing, and the read
	// leaves pix empty.
	tex.allocate(0, 10, GL_RGBA);
	EXPECT_FALSE(tex.isAllocated());
	tex.draw(0, 0);
	ofPixels pix;
	tex.readToPixels(pix);
	EXPECT_FALSE(pix.isAllocated());
}

TEST_F(Texture, CopiesShareTheGlTexture) {
	ofTexture a;
	a.allocate(8, 8, GL_RGBA);
	GLuint id = a.getTextureData().textureID;
	{
		// The copy holds the same GL name, so clearing a keeps the texture alive. The name is
		// deleted only when b, the last holder, is destroyed.
		ofTexture b = a;
		EXPECT_EQ(b.getTextureData().textureID, id);
		a.clear();
		EXPECT_TRUE(glIsTexture(id));
	}
	EXPECT_FALSE(glIsTexture(id));
}

} // namespace
