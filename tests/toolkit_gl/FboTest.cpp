// Fbos: top-row-first read back, multisample resolve, depth attachments, drawing back upright.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"

namespace {

class Fbo : public GLFrameTest {};

TEST_F(Fbo, ReadToPixelsGivesTheTopRowFirst) {
	ofFbo fbo;
	fbo.allocate(64, 48);
	ASSERT_TRUE(fbo.isAllocated());
	fbo.begin();
	ofClear(0, 0, 0, 255);
	ofSetColor(255, 0, 0);
	// 2D is y-down inside the fbo, so the rect fills rows 0..9. Reading back top row first puts
	// red in rows 0 and 9 and black in rows 11 and 47.
	ofRect(0, 0, 64, 10);
	fbo.end();
	ofPixels pix;
	fbo.readToPixels(pix);
	ASSERT_EQ(pix.getWidth(), 64);
	ASSERT_EQ(pix.getHeight(), 48);
	ASSERT_EQ(pix.getNumChannels(), 4);
	EXPECT_TRUE(near(pix.getColor(30, 0), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(30, 9), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(30, 11), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(30, 47), ofColor(0, 0, 0)));
	// The texture holds the picture upright, so no flip flag is set.
	EXPECT_EQ(fbo.getTextureReference().getTextureData().bFlipTexture, false);
	GLTestContext::saveIfFailed(pix, "fbo_top_row_first");
}

class FboMultisample : public Fbo, public ::testing::WithParamInterface<GLint> {};

TEST_P(FboMultisample, ResolvesBeforeReadBack) {
	// The test is skipped when the driver offers fewer than 4 samples.
	if (ofFbo::maxSamples() < 4) GTEST_SKIP() << "no 4x multisampling";
	const GLint format = GetParam();
	ofFbo fbo;
	fbo.allocate(32, 24, format, 4);
	ASSERT_TRUE(fbo.isAllocated());
	fbo.begin();
	ofClear(0, 0, 0, 255);
	ofSetColor(255, 0, 0);
	// The triangle covers the upper-left half, and its diagonal runs from (32,0) to (0,24).
	ofTriangle(0, 0, 32, 0, 0, 24);
	fbo.end();
	ofPixels pix;
	fbo.readToPixels(pix);
	ASSERT_EQ(pix.getWidth(), 32);
	// An RGB fbo reads back with 3 channels and an RGBA one with 4.
	ASSERT_EQ(pix.getNumChannels(), format == GL_RGB ? 3 : 4);
	EXPECT_TRUE(near(pix.getColor(2, 2), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(30, 22), ofColor(0, 0, 0)));
	// Samples along the diagonal edge blend into intermediate values.
	int partial = 0;
	for (int y = 0; y < 24; ++y) {
		for (int x = 0; x < 32; ++x) {
			int r = pix.getColor(x, y).r;
			// Red strictly between 20 and 235 counts as partial coverage. More than 5 such pixels
			// shows that the samples were resolved rather than one sample being read.
			if (r > 20 && r < 235) ++partial;
		}
	}
	EXPECT_GT(partial, 5);
	GLTestContext::saveIfFailed(pix, format == GL_RGB ? "fbo_msaa_rgb" : "fbo_msaa_rgba");

	// A second pass is resolved again.
	fbo.begin();
	// The read after this pass must show the blue clear, not the first resolve.
	ofClear(0, 0, 255, 255);
	fbo.end();
	fbo.readToPixels(pix);
	EXPECT_TRUE(near(pix.getColor(2, 2), ofColor(0, 0, 255)));
}

INSTANTIATE_TEST_SUITE_P(Formats, FboMultisample, ::testing::Values(GL_RGBA, GL_RGB),
                         [](const ::testing::TestParamInfo<GLint>& info) {
	                         return info.param == GL_RGB ? "Rgb" : "Rgba";
                         });

struct DepthCase {
	const char* name;
	bool plainAllocate; // allocate(w, h) has depth; allocate(Settings()) has none
	ofColor expected;
};

class FboDepth : public Fbo, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(FboDepth, DepthTestWorksOnlyWithADepthAttachment) {
	ofFbo fbo;
	if (GetParam().plainAllocate) {
		fbo.allocate(40, 40);
	} else {
		ofFbo::Settings s;
		s.width = 40;
		s.height = 40;
		fbo.allocate(s);
	}
	ASSERT_TRUE(fbo.isAllocated());
	fbo.begin();
	ofClear(0, 0, 0, 255);
	ofEnableDepthTest();
	ofSetColor(0, 255, 0);
	// With a depth buffer the nearer green rect wins. Without one, the red rect drawn last covers
	// it.
	ofRect(0, 0, 10, 40, 40); // nearer
	ofSetColor(255, 0, 0);
	ofRect(0, 0, -10, 40, 40); // farther, drawn last
	ofDisableDepthTest();
	fbo.end();
	ofPixels pix;
	fbo.readToPixels(pix);
	EXPECT_TRUE(near(pix.getColor(20, 20), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Allocation, FboDepth,
                         ::testing::Values(DepthCase{"WithDepth", true, ofColor(0, 255, 0)},
                                           DepthCase{"SettingsWithoutDepth", false, ofColor(255, 0, 0)}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST_F(Fbo, DrawnIntoTheWindowUpright) {
	ofFbo fbo;
	fbo.allocate(40, 40);
	fbo.begin();
	ofClear(0, 0, 255, 255);
	ofSetColor(255, 0, 0);
	ofRect(0, 0, 40, 10);
	fbo.end();
	ofSetColor(255);
	// Drawn at (10,10), the red band covers window rows 10..19 with blue below it, so (30,12) is
	// red and (30,45) is blue.
	fbo.draw(10, 10);
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(30, 12), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(30, 45), ofColor(0, 0, 255)));
	GLTestContext::saveIfFailed(pix, "fbo_drawn_upright");
}

TEST_F(Fbo, WithoutScreenSetUpTheWindowsTwoDStillLandsTopRowFirst) {
	ofFbo fbo;
	fbo.allocate(GLTestContext::kWidth, GLTestContext::kHeight);
	// begin(false) skips the fbo's own screen set-up. The fbo is the window's size, so the
	// window's 2D set-up still puts the rect in the top rows.
	fbo.begin(false);
	ofClear(0, 0, 0, 255);
	ofSetColor(255, 0, 0);
	ofRect(0, 0, 40, 10);
	fbo.end();
	ofPixels pix;
	fbo.readToPixels(pix);
	EXPECT_TRUE(near(pix.getColor(20, 5), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(20, GLTestContext::kHeight - 5), ofColor(0, 0, 0)));
	// The window's 2D set-up is back afterwards.
	ofSetColor(0, 255, 0);
	ofRect(0, 0, 40, 10);
	// After end(), window drawing is y-down at window coordinates again.
	EXPECT_TRUE(near(GLTestContext::readWindow().getColor(20, 5), ofColor(0, 255, 0)));
	GLTestContext::saveIfFailed(pix, "fbo_no_screen_setup");
}

TEST_F(Fbo, UnallocatedFboIsInert) {
	ofFbo fbo;
	// Each call on an unallocated fbo must do nothing: the pixels stay unallocated and the
	// renderer never enters fbo mode.
	fbo.begin();
	fbo.end();
	fbo.draw(0, 0);
	ofPixels pix;
	fbo.readToPixels(pix);
	EXPECT_FALSE(pix.isAllocated());
	EXPECT_FALSE(ofGetGLRenderer().isRenderingIntoFbo());
	// A negative height is refused, so the fbo stays unallocated.
	fbo.allocate(0, -5);
	EXPECT_FALSE(fbo.isAllocated());
}

} // namespace
