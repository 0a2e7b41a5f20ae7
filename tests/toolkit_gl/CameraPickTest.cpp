// ofCamera::worldToScreen names the pixel where a drawn point lands, and the clip planes
// are computed from the viewport at the first begin().

#include <gtest/gtest.h>

#include <cmath>

#include "GLTestContext.h"
#include "ofGLRenderer.h"
#include "of3dGraphics.h"
#include "ofCamera.h"
#include "ofGraphics.h"

namespace {

// Each case gives an eye and a target for lookAt, plus a world point where a sphere is drawn. The
// name labels the instance and the saved picture.
struct PickCase {
	const char* name;
	ofVec3f eye;
	ofVec3f target;
	ofVec3f dot;
};

class CameraPick : public GLFrameTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(CameraPick, DrawnDotLandsAtWorldToScreen) {
	const PickCase& c = GetParam();
	ofCamera cam;
	cam.setPosition(c.eye);
	cam.lookAt(c.target);
	cam.begin();
	ofSetColor(255, 0, 0);
	ofDrawSphere(c.dot, 2);
	cam.end();
	// Called after end() with no viewport argument, the result must still be a pixel inside the
	// window.
	ofVec3f s = cam.worldToScreen(c.dot);
	ofPixels pix = GLTestContext::readWindow();
	ASSERT_GE(s.x, 0);
	ASSERT_LT(s.x, GLTestContext::kWidth);
	ASSERT_GE(s.y, 0);
	ASSERT_LT(s.y, GLTestContext::kHeight);
	EXPECT_GT(s.z, -1.0f);
	EXPECT_LT(s.z, 1.0f);
	// The pixel at the truncated screen position must be red, with a looser tolerance of 40.
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(s.x), static_cast<int>(s.y)), ofColor(255, 0, 0), 40));
	// Back from the screen position to the same world point.
	ofVec3f back = cam.screenToWorld(s);
	EXPECT_NEAR(back.x, c.dot.x, 0.05);
	EXPECT_NEAR(back.y, c.dot.y, 0.05);
	EXPECT_NEAR(back.z, c.dot.z, 0.05);
	GLTestContext::saveIfFailed(pix, std::string("camera_pick_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Placements, CameraPick,
                         ::testing::Values(PickCase{"Front", {0, 0, 100}, {0, 0, 0}, {15, 10, 0}},
                                           PickCase{"Oblique", {30, 40, 120}, {0, 0, 0}, {-10, 20, -5}},
                                           PickCase{"Above", {0, 150, 1}, {0, 0, 0}, {20, 0, -20}}),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return info.param.name; });

TEST_F(CameraPick, AutoClipPlanesAreFixedAtTheFirstBegin) {
	ofCamera cam;
	// Before the first begin() the near clip is still 0.
	EXPECT_EQ(cam.getNearClip(), 0);
	cam.begin();
	cam.end();
	// dist is the image-plane distance for the full window height; the automatic near and far
	// planes are dist/100 and dist·10.
	float dist = GLTestContext::kHeight / (2.0f * std::tan(30.0f * static_cast<float>(PI) / 180.0f));
	EXPECT_NEAR(cam.getNearClip(), dist / 100, 1e-3);
	EXPECT_NEAR(cam.getFarClip(), dist * 10, 1e-2);
	// A 40×40 viewport would give a much smaller distance, yet the planes keep the values fixed by
	// the first begin().
	cam.begin(ofRectangle(0, 0, 40, 40));
	cam.end();
	EXPECT_NEAR(cam.getNearClip(), dist / 100, 1e-3);
	// end() gave back the 2D view.
	EXPECT_TRUE(ofIsVFlipped());
	EXPECT_EQ(ofGetCurrentViewport().height, GLTestContext::kHeight);
}

} // namespace
