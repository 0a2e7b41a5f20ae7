// Lights take GL light numbers and give them back; lighting switches and materials
// leave GL the way the toolkit always left it.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "ofCamera.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "of3dGraphics.h"
#include "ofLight.h"
#include "ofMaterial.h"

namespace {

class Lighting : public GLFrameTest {};

// Numbers are handed out in the order lights are enabled, starting at 0.
TEST_F(Lighting, LightNumbersAreSharedByCopiesAndFreedByTheLast) {
	auto a = std::make_unique<ofLight>();
	ofLight b;
	a->enable();
	b.enable();
	EXPECT_EQ(a->getLightID(), 0);
	EXPECT_EQ(b.getLightID(), 1);
	EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
	EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
	EXPECT_FALSE(a->getIsEnabled());
	{
		// The copy shares number 0, so destroying a does not free it and GL_LIGHT0 stays on. c
		// gets 2 because 0 and 1 are still taken.
		ofLight copy = *a;
		a.reset();
		EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
		ofLight c;
		c.setup();
		EXPECT_EQ(c.getLightID(), 2);
	}
	// Once the copy goes out of scope, number 0 is released and GL_LIGHT0 is switched off, so d
	// reuses the lowest free number.
	EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
	ofLight d;
	d.setup();
	EXPECT_EQ(d.getLightID(), 0);
}

TEST_F(Lighting, NinthLightGetsNoNumber) {
	// Only numbers 0 to 7 are handed out, matching the eight lights GL guarantees.
	std::vector<ofLight> lights(9);
	for (ofLight& l : lights) l.setup();
	EXPECT_EQ(lights[7].getLightID(), 7);
	EXPECT_EQ(lights[8].getLightID(), -1);
	lights[8].enable(); // logs, does nothing
}

TEST_F(Lighting, PositionUsesTheModelviewAtTheCall) {
	ofLight light;
	ofCamera cam;
	cam.setPosition(0, 0, 100);
	cam.begin();
	light.setPosition(0, 0, 50);
	light.enable();
	GLfloat eye[4];
	glGetLightfv(GL_LIGHT0 + light.getLightID(), GL_POSITION, eye);
	// 50 in front of the origin seen from z = 100: 50 in front of the eye.
	EXPECT_NEAR(eye[2], -50, 1e-3);
	EXPECT_NEAR(eye[3], 1, 1e-6);
	// A directional light stores w = 0, and its xyz is a unit direction, here along -z in eye
	// space.
	light.setDirectional();
	glGetLightfv(GL_LIGHT0 + light.getLightID(), GL_POSITION, eye);
	EXPECT_NEAR(eye[3], 0, 1e-6);
	EXPECT_NEAR(eye[2], -1, 1e-4);
	cam.end();
}

// ofEnableLighting turns on colour material and normalize. Disabling leaves colour material on but
// puts normalize back to what it was before: off the first time, on after the glEnable.
TEST_F(Lighting, DisableKeepsColorMaterialAndRestoresNormalize) {
	ofEnableLighting();
	EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
	EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
	ofDisableLighting();
	EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
	EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
	EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
	glEnable(GL_NORMALIZE);
	ofEnableLighting();
	ofDisableLighting();
	EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
}

TEST_F(Lighting, MaterialAppliesAndRestores) {
	GLfloat before[4];
	glGetMaterialfv(GL_FRONT, GL_SPECULAR, before);
	ofMaterial m;
	m.setSpecularColor(ofFloatColor(0.5f, 0.25f, 1.0f, 1.0f));
	m.setShininess(64);
	m.begin();
	GLfloat during[4], shininess;
	// Reading GL_BACK shows that begin() sets both faces. end() restores the front specular that
	// was there before.
	glGetMaterialfv(GL_BACK, GL_SPECULAR, during);
	glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
	EXPECT_FLOAT_EQ(during[1], 0.25f);
	EXPECT_FLOAT_EQ(shininess, 64);
	m.end();
	GLfloat after[4];
	glGetMaterialfv(GL_FRONT, GL_SPECULAR, after);
	EXPECT_FLOAT_EQ(after[1], before[1]);
}

// The light is far to the right, so points on the right of the sphere face it. The points
// (±20,0,20) lie within radius 30, and they project onto the front surface that the depth test
// keeps. A gap of more than 40 in red is required.
TEST_F(Lighting, LitSphereIsBrighterFacingTheLight) {
	ofCamera cam;
	cam.setPosition(0, 0, 100);
	cam.begin();
	ofEnableDepthTest();
	ofLight light;
	light.setPosition(200, 0, 50);
	light.enable();
	ofSetColor(255);
	ofDrawSphere(0, 0, 0, 30);
	ofRectangle vp(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	// Projected while the camera is still active.
	ofVec3f right = cam.worldToScreen(ofVec3f(20, 0, 20), vp);
	ofVec3f left = cam.worldToScreen(ofVec3f(-20, 0, 20), vp);
	light.disable();
	ofDisableLighting();
	ofDisableDepthTest();
	cam.end();
	ofPixels pix = GLTestContext::readWindow();
	int r = pix.getColor(static_cast<int>(right.x), static_cast<int>(right.y)).r;
	int l = pix.getColor(static_cast<int>(left.x), static_cast<int>(left.y)).r;
	EXPECT_GT(r, l + 40);
	GLTestContext::saveIfFailed(pix, "lit_sphere");
}

} // namespace
