// Camera projections without GL: explicit viewports, screen y down from the viewport top.

#include <gtest/gtest.h>

#include "ofCamera.h"

namespace {

TEST(CameraMath, ImagePlaneDistanceAndScreenMapping) {
	ofCamera cam;
	ofRectangle vp(0, 0, 1024, 768);
	// 665.1 ≈ 384 / tan(30°): half the 768-pixel height over the tangent of half a 60-degree
	// vertical field of view.
	EXPECT_NEAR(cam.getImagePlaneDistance(vp), 665.1f, 0.05f);
	// The near plane sits at a hundredth of the image-plane distance and the far plane at ten
	// times it.
	cam.setNearClip(6.651f);
	cam.setFarClip(6651.f);
	cam.setPosition(0, 0, 665.1f);
	// At the image-plane distance one unit is one pixel, y up in the world, down on screen.
	ofVec3f s = cam.worldToScreen(ofVec3f(100, 50, 0), vp);
	EXPECT_NEAR(s.x, 512 + 100, 0.1);
	EXPECT_NEAR(s.y, 384 - 50, 0.1);
	EXPECT_GT(s.z, -1);
	EXPECT_LT(s.z, 1);

	ofRectangle offset(100, 200, 1024, 768);
	ofVec3f s2 = cam.worldToScreen(ofVec3f(100, 50, 0), offset);
	// The viewport origin shifts the screen position by exactly (100, 200).
	EXPECT_NEAR(s2.x, s.x + 100, 0.1);
	EXPECT_NEAR(s2.y, s.y + 200, 0.1);

	ofVec3f near = cam.screenToWorld(ofVec3f(512, 384, -1), vp);
	// Screen z = -1 lies on the near plane, 6.651 in front of a camera at z 665.1.
	EXPECT_NEAR(near.z, 665.1f - 6.651f, 0.01);
	ofVec3f back = cam.screenToWorld(s, vp);
	EXPECT_NEAR(back.x, 100, 0.01);
	EXPECT_NEAR(back.y, 50, 0.01);
}

TEST(CameraMath, OrthoPutsThePositionAtTheBottomLeft) {
	ofCamera cam;
	cam.enableOrtho();
	cam.setNearClip(-10);
	cam.setFarClip(10);
	ofRectangle vp(0, 0, 200, 100);
	ofVec3f s = cam.worldToScreen(ofVec3f(0, 0, 0), vp);
	EXPECT_NEAR(s.x, 0, 1e-3);
	// The world origin lands at screen y = 100, the bottom of the 100-pixel-high viewport, because
	// screen y counts down.
	EXPECT_NEAR(s.y, 100, 1e-3);
	ofVec3f c = cam.worldToScreen(ofVec3f(100, 50, 0), vp);
	EXPECT_NEAR(c.x, 100, 1e-3);
	EXPECT_NEAR(c.y, 50, 1e-3);
}

TEST(CameraMath, LensOffsetShiftsTheImage) {
	ofCamera cam;
	cam.setNearClip(1);
	cam.setFarClip(1000);
	cam.setPosition(0, 0, 100);
	ofRectangle vp(0, 0, 200, 200);
	float before = cam.worldToScreen(ofVec3f(0, 0, 0), vp).x;
	cam.setLensOffset(ofVec2f(0.5f, 0));
	float after = cam.worldToScreen(ofVec3f(0, 0, 0), vp).x;
	// An offset of 0.5 in normalised units is 0.5 × 200 / 2 = 50 pixels, and the image moves to
	// the left.
	EXPECT_NEAR(after - before, -50, 0.01);
	cam.setAspectRatio(2.0f);
	// Setting an aspect ratio also switches forcing on.
	EXPECT_TRUE(cam.getForceAspectRatio());
}

} // namespace
