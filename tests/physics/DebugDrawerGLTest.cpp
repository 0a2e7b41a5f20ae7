// The debug drawer and the drawing paths of the world and the shapes, in a real GL context.
// Drawing happens in 2D screen space (one unit per pixel at z = 0, y down) on the default grey
// background, and is checked by reading the back buffer.

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GLDebugDrawer.h"
#include "PhysicsFixture.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofCamera.h"
#include "ofGraphics.h"
#include "ofTestDriver.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletSphere.h"

namespace {

// Wraps a callback as an app, so each test's drawing code runs inside the driver's frame.
class DrawApp : public ofBaseApp {
public:
	explicit DrawApp(std::function<void()> onDraw) : onDraw(std::move(onDraw)) {}
	void draw() override { onDraw(); }
	std::function<void()> onDraw;
};

// Runs one frame whose draw() calls f; returns false when no window could be made.
bool drawOneFrame(const std::function<void()>& f, const std::function<void()>& afterFrame = {}) {
	ofTestDriver driver;
	// setup fails when no window can be made; callers turn the false into a skip rather than a
	// failure.
	if (!driver.setup(new DrawApp(f))) return false;
	driver.runFrames(1, afterFrame);
	driver.exit();
	return true;
}

ofColor pixelAt(int x, int y) {
	unsigned char rgba[4] = {};
	// GL counts rows from the bottom and the tests count y down from the top, so the row is
	// flipped: with a height of 720, y = 0 reads row 719.
	glReadPixels(x, ofGetHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return ofColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Whether any pixel of the rectangle has the colour (within one step).
bool anyPixelIs(int x, int y, int w, int h, const ofColor& c) {
	std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
	// Rows y to y + h - 1 counted from the top are GL rows height - y - h up to height - y - 1,
	// read from the bottom up.
	glReadPixels(x, ofGetHeight() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	for (size_t i = 0; i < rgba.size(); i += 4) {
		// Alpha is not compared; the bytes promote to int before subtracting, so std::abs sees a
		// signed difference, and 254 matches 255.
		if (std::abs(rgba[i] - c.r) <= 1 && std::abs(rgba[i + 1] - c.g) <= 1 && std::abs(rgba[i + 2] - c.b) <= 1) {
			return true;
		}
	}
	return false;
}

bool anyPixelIsNot(int x, int y, int w, int h, const ofColor& c) {
	std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
	glReadPixels(x, ofGetHeight() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	for (size_t i = 0; i < rgba.size(); i += 4) {
		if (rgba[i] != c.r || rgba[i + 1] != c.g || rgba[i + 2] != c.b) return true;
	}
	return false;
}

// Grey 200 in all three channels, the background these tests draw over; alpha is ignored.
bool isBackground(const ofColor& c) { return c.r == 200 && c.g == 200 && c.b == 200; }

// GTEST_SKIP returns from the test body, so nothing after it runs; the macro is a bare if and must
// stand as its own statement.
#define REQUIRE_WINDOW(ok)                                                                                             \
	if (!(ok)) GTEST_SKIP() << "no window could be made"

} // namespace

// Colours are read back from the toolkit style after each call, so this checks what the drawer
// handed over, not pixels: 0.999 red truncates to 254 and alpha 0.5 to 127.
TEST(DebugDrawerGL, ColoursReachTheToolkit) {
	const ofColor blue(0, 0, 255, 255), nearRed(254, 0, 0, 127), green(0, 255, 0, 255);
	std::vector<ofColor> seen;
	REQUIRE_WINDOW(drawOneFrame([&] {
		GLDebugDrawer drawer;
		drawer.drawLine(btVector3(10, 50, 0), btVector3(200, 50, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
		seen.push_back(ofGetStyle().color);
		drawer.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0.999f, 0, 0), 0.5f);
		seen.push_back(ofGetStyle().color);
		drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(0, 1, 0), 1, 0, btVector3(0, 1, 0));
		seen.push_back(ofGetStyle().color);
	}));
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_EQ(seen[0], blue) << "a line takes its end colour";
	EXPECT_EQ(seen[1], nearRed);
	EXPECT_EQ(seen[2], green) << "contact points are opaque";
}

TEST(DebugDrawerGL, ShapesLandWhereBulletPutsThem) {
	std::vector<std::pair<const char*, bool>> checks;
	REQUIRE_WINDOW(drawOneFrame([&] {
		ofFill();
		GLDebugDrawer drawer;
		const ofColor blue(0, 0, 255), red(255, 0, 0), green(0, 255, 0), white(255, 255, 255);

		drawer.drawLine(btVector3(10, 50, 0), btVector3(200, 50, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
		// The line runs along y = 50 from x = 10 to 200; the short strip at x = 100 finds its end
		// colour, and the long strip finds none of its start colour.
		checks.push_back({"blue line", anyPixelIs(100, 48, 1, 5, blue)});
		checks.push_back({"no red on the line", !anyPixelIs(10, 45, 190, 10, red)});

		// Box from its corners: centred between them with the full size (placed near the middle of
		// the window, where the perspective barely widens it).
		drawer.drawBox(btVector3(500, 360, -10), btVector3(540, 420, 10), btVector3(1, 0, 0), 1);
		// Corners (500,360,-10) and (540,420,10) give centre (520,390,0) and size 40 by 60 by 20;
		// samples sit 3 pixels inside two opposite corners and 5 outside the left and bottom
		// edges.
		checks.push_back({"box centre", pixelAt(520, 390) == ofColor(255, 0, 0)});
		checks.push_back({"box inside near corner", pixelAt(503, 363) == ofColor(255, 0, 0)});
		checks.push_back({"box inside far corner", pixelAt(537, 417) == ofColor(255, 0, 0)});
		checks.push_back({"left of the box", isBackground(pixelAt(495, 390))});
		checks.push_back({"below the box", isBackground(pixelAt(520, 425))});

		drawer.drawSphere(btVector3(300, 100, 0), 20, btVector3(0, 1, 0));
		// Radius 20 at (300,100): x = 330 lies 30 from the centre, outside.
		checks.push_back({"sphere centre", pixelAt(300, 100) == ofColor(0, 255, 0)});
		checks.push_back({"beside the sphere", isBackground(pixelAt(330, 100))});

		// Distance -0.5 with a normal of length 40 pointing up the screen: the line runs 20 down.
		drawer.drawContactPoint(btVector3(400, 200, 0), btVector3(0, -40, 0), -0.5f, 0, btVector3(1, 1, 1));
		// (0,-40,0) × -0.5 = (0,20,0), so the line runs from (400,200) to (400,220); row 210 is
		// its middle, and the square above the point must stay clear.
		checks.push_back({"contact line against the normal", anyPixelIs(398, 210, 5, 1, white)});
		checks.push_back({"nothing along the normal", !anyPixelIs(395, 185, 10, 10, white)});

		drawer.drawTriangle(btVector3(500, 100, 0), btVector3(560, 100, 0), btVector3(500, 160, 0), btVector3(0, 0, 1),
		                    1);
		// The right angle is at (500,100) with legs of 60: (515,115) has offsets 15 + 15 < 60,
		// inside; (555,155) has 55 + 55 > 60, past the hypotenuse.
		checks.push_back({"triangle inside", pixelAt(515, 115) == ofColor(0, 0, 255)});
		checks.push_back({"triangle outside", isBackground(pixelAt(555, 155))});
	}));
	for (const auto& [name, ok] : checks) EXPECT_TRUE(ok) << name;
}

TEST(DebugDrawerGL, WorldInstallsItsDrawerOnceAndDrawsTheBodies) {
	btIDebugDraw* first = nullptr;
	btIDebugDraw* second = nullptr;
	int mode = 0;
	bool outlineDrawn = false, insideEmpty = false;
	REQUIRE_WINDOW(drawOneFrame([&] {
		// The inner block closes before the capture ends, so the world's and box's teardown lines
		// are swallowed too.
		testing::internal::CaptureStdout();
		{
			ofxBulletWorldRigid physics;
			physics.setup();
			ofxBulletBox box;
			box.create(physics.world, ofVec3f(600, 300, 0), 0, 100, 100, 100);
			box.add();
			ofBackground(0);
			physics.drawDebug();
			first = physics.world->getDebugDrawer();
			mode = first->getDebugMode();
			// A second drawDebug must leave the same drawer object in the world, showing it is
			// installed only once.
			physics.drawDebug();
			second = physics.world->getDebugDrawer();
			// The wireframe shows the box's top edge and leaves its inside empty.
			outlineDrawn = anyPixelIsNot(590, 240, 20, 20, ofColor(0, 0, 0));
			insideEmpty = pixelAt(615, 315) == ofColor(0, 0, 0);
			box.remove();
		}
		testing::internal::GetCapturedStdout();
	}));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(mode, 0x4001);
	EXPECT_TRUE(outlineDrawn);
	EXPECT_TRUE(insideEmpty);
}

TEST(ShapesGL, DrawingUsesTheBodyPoseAndTheShapeSize) {
	ofMatrix4x4 before, inside, expected, after;
	size_t hullVertices = 0, hullVerticesAgain = 0, hullNormals = 0;
	int hullTriangles = 0;
	bool boxDrawn = false, sphereDrawn = false;
	REQUIRE_WINDOW(drawOneFrame([&] {
		testing::internal::CaptureStdout();
		{
			ofxBulletWorldRigid physics;
			physics.setup();
			ofFill();
			ofSetColor(255, 0, 0);

			ofxBulletBox box;
			// Rotated 0.3 radians, the point (200,240), 40 from the centre, is about 11.8 across
			// and 38.2 along the box's frame, beyond half of its 60 side, so it stays background.
			const btTransform pose(btQuaternion(btVector3(0, 0, 1), 0.3f), btVector3(200, 200, 0));
			box.create(physics.world, const_cast<btTransform&>(pose), 1, 40, 60, 20);
			box.add();
			before = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
			box.transformGL();
			inside = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
			box.restoreTramsformGL();
			after = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
			// Under the toolkit's row-vector convention the body's pose applies first and the view
			// after, so the expected matrix is pose times before.
			expected = ofxBulletToOfMatrix(pose) * before;
			box.draw();
			boxDrawn = pixelAt(200, 200) == ofColor(255, 0, 0) && isBackground(pixelAt(200, 240));

			ofxBulletSphere sphere;
			// The sphere is never added; drawing still uses its created pose and radius 15, so
			// (400,220) lies outside.
			sphere.create(physics.world, ofVec3f(400, 200, 0), 1, 15);
			ofSetColor(0, 255, 0);
			sphere.draw();
			sphereDrawn = pixelAt(400, 200) == ofColor(0, 255, 0) && isBackground(pixelAt(400, 220));

			ofxBulletCapsule capsule;
			capsule.create(physics.world, ofVec3f(600, 200, 0), 0, 10, 30);
			capsule.draw();
			hullTriangles = capsule.hull->numTriangles();
			hullVertices = capsule.hullMesh.getNumVertices();
			hullNormals = capsule.hullMesh.getNumNormals();
			// Drawing again must not grow the hull mesh, which holds one vertex and one normal per
			// triangle corner.
			capsule.draw();
			hullVerticesAgain = capsule.hullMesh.getNumVertices();
		}
		testing::internal::GetCapturedStdout();
	}));
	for (int i = 0; i < 16; ++i) {
		EXPECT_NEAR(inside.getPtr()[i], expected.getPtr()[i], 1e-3f) << "element " << i;
		// The matrix inside the transform is a float product and gets a tolerance; after
		// restoring, it must match the earlier matrix to float precision.
		EXPECT_FLOAT_EQ(after.getPtr()[i], before.getPtr()[i]) << "element " << i;
	}
	EXPECT_TRUE(boxDrawn);
	EXPECT_TRUE(sphereDrawn);
	EXPECT_GT(hullTriangles, 0);
	EXPECT_EQ(hullVertices, static_cast<size_t>(hullTriangles) * 3);
	EXPECT_EQ(hullNormals, hullVertices);
	EXPECT_EQ(hullVerticesAgain, hullVertices);
}

class PickingGL : public ::testing::Test {
public:
	void onPick(ofxBulletMousePickEvent& e) { picks.push_back(e); }

protected:
	std::vector<ofxBulletMousePickEvent> picks;
};

TEST_F(PickingGL, PressPicksDragMovesAndReleaseLetsGo) {
	struct Result {
		bool dynamicHeld = false, kinematicHeld = false;
		int constraintsWhileHeld = -1, constraintsAfter = -1;
		float pickDistance = 0;
		ofVec3f anchorAfterDrag;
		int stateAfterRelease = 0;
	} r;
	ofTestDriver driver;
	REQUIRE_WINDOW(driver.setup(new ofBaseApp()));
	testing::internal::CaptureStdout();
	driver.runFrames(1, [&] {
		ofCamera cam;
		// The ball of radius 2 at the origin, seen from z = 20 through the screen centre, is hit
		// at (0,0,2), 18 from the camera.
		cam.setPosition(0, 0, 20);
		cam.setNearClip(0.1f);
		cam.setFarClip(1000);
		auto physics = std::make_unique<ofxBulletWorldRigid>();
		physics->setup();
		physics->setGravity(ofVec3f(0, 0, 0));
		physics->setCamera(&cam);
		physics->bMousePickEvents = true;
		physics->bGrabbing = true;
		ofAddListener(physics->mousePickEvent, this, &PickingGL::onPick);

		ofxBulletSphere ball;
		ball.create(physics->world, ofVec3f(0, 0, 0), 1, 2);
		ball.add();
		const float cx = ofGetWidth() / 2.0f, cy = ofGetHeight() / 2.0f;

		// Through the core mouse events, as a real click arrives.
		ofInjectMouseMoved(cx, cy);
		ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT);
		r.dynamicHeld = physics->pickConstraint != nullptr && physics->pickedBody == ball.getRigidBody();
		r.constraintsWhileHeld = physics->world->getNumConstraints();
		r.pickDistance = physics->pickDistance;
		// A drag of 100 pixels right moves the grab anchor to positive x while keeping it 18 from
		// the camera.
		ofInjectMouseMoved(cx + 100, cy);
		if (physics->pickConstraint) {
			r.anchorAfterDrag = ofxBulletToOf(physics->pickConstraint->getFrameOffsetA().getOrigin());
		}
		ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT);
		r.constraintsAfter = physics->world->getNumConstraints();
		r.stateAfterRelease = ball.getRigidBody()->getActivationState();
		ball.remove();

		// A kinematic body is reported but not held.
		ofxBulletBox post;
		// Mass 0 and kinematic: the press still raises a pick event, the second recorded, but no
		// constraint is made.
		post.create(physics->world, ofVec3f(0, 0, 0), 0, 2, 2, 2);
		post.add();
		post.enableKinematic();
		ofMouseEventArgs press(ofMouseEventArgs::Pressed, cx, cy, 0);
		physics->mousePressed(press);
		r.kinematicHeld = physics->pickConstraint != nullptr;
		ofRemoveListener(physics->mousePickEvent, this, &PickingGL::onPick);

		// A world that is gone no longer listens.
		physics.reset();
		ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT);
		ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT);
		post.remove();
	});
	testing::internal::GetCapturedStdout();
	driver.exit();

	// Two events: the ball press and the kinematic press.
	ASSERT_EQ(picks.size(), 2u);
	EXPECT_TRUE(picks[0].hit);
	expectNear(picks[0].hitPointWorld, ofVec3f(0, 0, 2), 1e-3f);
	expectNear(picks[0].hitPointLocal, ofVec3f(0, 0, 2), 1e-3f);
	EXPECT_TRUE(r.dynamicHeld);
	EXPECT_EQ(r.constraintsWhileHeld, 1);
	EXPECT_NEAR(r.pickDistance, 18, 1e-3f);
	EXPECT_GT(r.anchorAfterDrag.x, 0.5f) << "the grab point follows the mouse to the right";
	EXPECT_NEAR(r.anchorAfterDrag.distance(ofVec3f(0, 0, 20)), 18, 1e-2f) << "at the same distance from the camera";
	EXPECT_EQ(r.constraintsAfter, 0);
	EXPECT_EQ(r.stateAfterRelease, ACTIVE_TAG);
	EXPECT_TRUE(picks[1].hit);
	EXPECT_FALSE(r.kinematicHeld);
}
