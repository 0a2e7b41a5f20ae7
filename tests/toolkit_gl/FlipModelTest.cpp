// The flip model: 2D is y-down in the window and in fbos, a camera is y-up, and an fbo's
// texture holds the picture top row first, so every case reads back the same picture.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "ofCamera.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"

namespace {

// The parameter chooses between drawing into an fbo (true) and straight into the window (false).
// Without a GL context the test is skipped.
class FlipModel : public ::testing::TestWithParam<bool> {
protected:
	void SetUp() override {
		if (!context.open()) GTEST_SKIP() << "no GL context";
	}
	GLTestContext context;
};

// A red box at the top-left in 2D and a green box above the centre seen through a camera.
void drawScene(ofCamera& cam) {
	ofSetColor(255, 0, 0);
	ofRect(10, 10, 30, 20);
	cam.begin();
	ofSetColor(0, 255, 0);
	// The world rect spans x -10..10 and y 10..20. The camera is y-up, so it shows above the
	// centre of the picture.
	ofRect(-10, 10, 20, 10);
	cam.end();
}

TEST_P(FlipModel, TwoDIsYDownAndCameraIsYUpInWindowAndFbo) {
	const bool intoFbo = GetParam();
	const int w = GLTestContext::kWidth;
	const int h = GLTestContext::kHeight;
	ofCamera cam;
	cam.setPosition(0, 0, 100);
	ofPixels pix;
	// The background colour is set before the frame begins, so the window starts black.
	ofBackground(0);
	ofGLBeginFrame();
	if (intoFbo) {
		ofFbo fbo;
		// The fbo matches the window size, so the same pixel coordinates apply to both surfaces.
		fbo.allocate(w, h);
		fbo.begin();
		ofClear(0, 0, 0, 255);
		drawScene(cam);
		fbo.end();
		fbo.readToPixels(pix);
	} else {
		drawScene(cam);
		pix = GLTestContext::readWindow();
	}
	ASSERT_EQ(pix.getWidth(), w);
	ASSERT_EQ(pix.getHeight(), h);

	EXPECT_TRUE(near(pix.getColor(25, 20), ofColor(255, 0, 0)));
	// The vertical mirror of the red box must be black, which catches a picture read back upside
	// down.
	EXPECT_TRUE(near(pix.getColor(25, h - 20), ofColor(0, 0, 0)));

	// (0,15,0) is the middle of the green rect. Being above the origin in y-up space, it must map
	// to a screen y above h/2.
	ofVec3f above = cam.worldToScreen(ofVec3f(0, 15, 0), ofRectangle(0, 0, w, h));
	ASSERT_LT(above.y, h / 2.0f);
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(above.x), static_cast<int>(above.y)), ofColor(0, 255, 0)));
	// The row mirrored about the middle must be black.
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(above.x), h - 1 - static_cast<int>(above.y)), ofColor(0, 0, 0)));
	GLTestContext::saveIfFailed(pix, intoFbo ? "flip_fbo" : "flip_window");
}

INSTANTIATE_TEST_SUITE_P(Surfaces, FlipModel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fbo" : "Window"; });

// This fixture only opens the context and skips without one; unlike GLFrameTest, it starts no
// frame.
class Renderer : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open()) GTEST_SKIP() << "no GL context";
	}
	GLTestContext context;
};

TEST_F(Renderer, ViewportYCountsFromTheTopAndViewsRestoreIt) {
	const int h = GLTestContext::kHeight;
	ofViewport(10, 20, 50, 40);
	ofRectangle native = ofGetNativeViewport();
	// The native viewport counts y from the bottom: 40-pixel height, top at 20 gives h - 60.
	EXPECT_EQ(native.y, h - (20 + 40));
	ofRectangle current = ofGetCurrentViewport();
	EXPECT_EQ(current.x, 10);
	EXPECT_EQ(current.y, 20);
	EXPECT_EQ(current.width, 50);

	// The view pushed here holds the flipped 20/40 viewport. The un-flipped full-window state set
	// next must not survive the pop.
	ofPushView();
	ofViewport();
	ofSetOrientation(OF_ORIENTATION_DEFAULT, false);
	EXPECT_FALSE(ofIsVFlipped());
	ofPopView();
	EXPECT_TRUE(ofIsVFlipped());
	EXPECT_EQ(ofGetCurrentViewport().y, 20);
	EXPECT_EQ(ofGetCurrentViewport().height, 40);
}

TEST_F(Renderer, ProjectionCarriesTheFlipAndMultMatrixKeepsIt) {
	// A 100×100 ortho projection carrying the 2D y-down flip.
	ofSetupScreenOrtho(100, 100, -1, 1);
	ofMatrix4x4 p = ofGetCurrentMatrix(OF_MATRIX_PROJECTION);
	// y = 0 (top in 2D) maps to NDC +1 through the flip.
	ofVec3f top = ofVec3f(0, 0, 0) * p;
	EXPECT_NEAR(top.y, 1.0f, 1e-5);
	ofSetMatrixMode(OF_MATRIX_PROJECTION);
	ofMultMatrix(ofMatrix4x4::newTranslationMatrix(0, 10, 0));
	ofSetMatrixMode(OF_MATRIX_MODELVIEW);
	ofVec3f moved = ofVec3f(0, 0, 0) * ofGetCurrentMatrix(OF_MATRIX_PROJECTION);
	// Translating by 10 of 100 units moves 0.2 in NDC, still downward on screen.
	EXPECT_NEAR(moved.y, 0.8f, 1e-5);
}

TEST_F(Renderer, StyleStackRestoresStyleButNotDepthOrSphereResolution) {
	ofSetColor(10, 20, 30);
	ofSetLineWidth(2);
	ofPushStyle();
	ofSetColor(200, 0, 0);
	ofNoFill();
	ofSetRectMode(OF_RECTMODE_CENTER);
	// Depth testing is switched on inside the push and pop, and it stays on afterwards because it
	// is not part of the style.
	ofEnableDepthTest();
	ofPopStyle();
	EXPECT_EQ(ofGetStyle().color, ofColor(10, 20, 30));
	EXPECT_EQ(ofGetFill(), OF_FILLED);
	EXPECT_EQ(ofGetRectMode(), OF_RECTMODE_CORNER);
	EXPECT_FLOAT_EQ(ofGetStyle().lineWidth, 2);
	EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
	GLfloat current[4];
	// The GL current colour is restored as well: red 10/255.
	glGetFloatv(GL_CURRENT_COLOR, current);
	EXPECT_NEAR(current[0], 10 / 255.f, 1e-3);
}

TEST_F(Renderer, BackgroundClearsAtOnceAndClearDoesNotChangeIt) {
	ofBackground(10, 20, 30);
	EXPECT_EQ(ofGetBackground(), ofColor(10, 20, 30));
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(5, 5), ofColor(10, 20, 30), 1));
	// ofClear paints the window red but does not change the stored background colour.
	ofClear(255, 0, 0);
	ofSetBackgroundColor(0, 255, 0);
	EXPECT_EQ(ofGetBackground(), ofColor(10, 20, 30));
	// Beginning a frame clears to the stored background, so the red is covered.
	ofGLBeginFrame();
	pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(5, 5), ofColor(10, 20, 30), 1));
}

} // namespace
