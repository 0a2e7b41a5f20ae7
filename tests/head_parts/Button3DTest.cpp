// The 3D image button: its screen hit box through the rig's camera, presses and hover from the
// mouse events, the tint it draws with, listener bookkeeping and a missing image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "Button3D.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "ofEvents.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofUtils.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

static_assert(!std::is_copy_constructible_v<Button3D> && !std::is_copy_assignable_v<Button3D>,
              "a copy would hold listeners registered with the source button's address");
static_assert(!std::is_move_constructible_v<Button3D> && !std::is_move_assignable_v<Button3D>,
              "a move would leave listeners registered with the old address");

// A 400 x 300 window, the rig's camera 100 in front of the origin, and a data folder holding a
// white 64 x 32 picture. The button, at the origin at scale 1, covers about 166 x 83 pixels.
class Button3DTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(400, 300)) GTEST_SKIP() << "no GL context";
		dataDir = std::filesystem::temp_directory_path() / ("button3d-" + std::to_string(::getpid()));
		std::filesystem::create_directories(dataDir);
		ofSetDataPathRoot(dataDir.string() + "/");
		ofPixels white;
		white.allocate(64, 32, OF_IMAGE_COLOR_ALPHA);
		for (int y = 0; y < 32; ++y)
			for (int x = 0; x < 64; ++x) white.setColor(x, y, ofColor(255, 255, 255, 255));
		ofSaveImage(white, "white.png");
		ofCamera* cam = CameraManager::__instance.getCamera();
		cam->resetTransform();
		cam->setPosition(0, 0, 100);
		cam->lookAt(ofVec3f(0, 0, 0));
		// As the running program has them after its first frame.
		cam->setNearClip(1);
		cam->setFarClip(5000);
		ofViewport(0, 0, 400, 300);
	}
	void TearDown() override {
		if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
	}

	void placed(Button3D& b, const std::string& file = "white.png") {
		b.load(file);
		b.update(kDt);
	}

	// The window after drawing the button through the rig's camera.
	ofPixels render(Button3D& b) {
		ofBackground(0);
		ofGLBeginFrame();
		CameraManager::__instance.getCamera()->begin();
		b.draw();
		CameraManager::__instance.getCamera()->end();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	GLTestContext context;
	std::filesystem::path dataDir;
};

TEST_F(Button3DTest, TheHitBoxIsTheImageProjectedThroughTheCamera) {
	Button3D b;
	placed(b);
	ASSERT_EQ(b.corners.size(), 4u);
	EXPECT_EQ(b.corners[0], ofVec3f(-32, -16, 0));
	EXPECT_EQ(b.corners[2], ofVec3f(32, 16, 0));
	EXPECT_NEAR(b.hitRect.getCenter().x, 200, 1);
	EXPECT_NEAR(b.hitRect.getCenter().y, 150, 1);
	// 64 units at 100 in front of a 60 degree camera 300 pixels high.
	const float pixelsPerUnit = 300 / (2 * 100 * std::tan(30 * M_PI / 180));
	EXPECT_NEAR(b.hitRect.width, 64 * pixelsPerUnit, 1);
	// The box starts 2 x 2 at the first corner, the lower left one on screen.
	EXPECT_NEAR(b.hitRect.height, 32 * pixelsPerUnit + 2, 1);

	// Moved and scaled, the box follows.
	b.node.setPosition(20, 0, 0);
	b.node.setScale(0.5f);
	b.targetScale = 0.5f;
	b.update(kDt);
	EXPECT_NEAR(b.hitRect.getCenter().x, 200 + 20 * pixelsPerUnit, 1);
	EXPECT_NEAR(b.hitRect.width, 32 * pixelsPerUnit, 1);

	// Seen edge-on the box is a thin strip, still at least 2 pixels wide.
	b.node.setPosition(0, 0, 0);
	b.node.pan(90);
	b.update(kDt);
	EXPECT_GE(b.hitRect.width, 2);
	EXPECT_LT(b.hitRect.width, 4);
	// Its near edge, 16 units closer, is the taller one.
	EXPECT_NEAR(b.hitRect.height, 16 * pixelsPerUnit * 100 / 84 + 2, 1);
}

TEST_F(Button3DTest, PressesAndHoverFollowTheMouse) {
	struct Step {
		const char* what;
		char event; // m move, p press, r release
		float x, y;
		bool over, pressed;
	};
	const Step steps[] = {
	        {"move inside", 'm', 200, 150, true, false},
	        {"press outside", 'p', 10, 10, true, false},
	        {"press inside", 'p', 220, 160, true, true},
	        {"move out while held", 'm', 390, 290, false, true},
	        {"release far away", 'r', 390, 290, false, false},
	        {"press inside again", 'p', 180, 140, false, true},
	        {"press outside clears it", 'p', 5, 290, false, false},
	        {"move onto the edge is outside", 'm', 0, 0, false, false},
	};
	Button3D b;
	placed(b);
	b.enable();
	for (const Step& s : steps) {
		SCOPED_TRACE(s.what);
		if (s.event == 'm') ofNotifyMouseMoved(s.x, s.y);
		if (s.event == 'p') ofNotifyMousePressed(s.x, s.y, 0);
		if (s.event == 'r') ofNotifyMouseReleased(s.x, s.y, 0);
		EXPECT_EQ(b.bOver, s.over);
		EXPECT_EQ(b.bPressed, s.pressed);
	}
	// Disabled, the states stay as they were.
	ofNotifyMousePressed(200, 150, 0);
	b.disable();
	ofNotifyMouseReleased(200, 150, 0);
	ofNotifyMouseMoved(200, 150);
	EXPECT_TRUE(b.bPressed);
	EXPECT_FALSE(b.bOver);
}

TEST_F(Button3DTest, DrawsWithTheHoverTintWhileThePointerIsOver) {
	Button3D b;
	placed(b);
	b.enable();
	struct Case {
		float x, y;
		ofColor tint;
	};
	for (const Case& c : {Case{200, 150, b.overColor}, Case{5, 5, b.color}, Case{210, 140, b.overColor}}) {
		ofNotifyMouseMoved(c.x, c.y);
		ofPixels pix = render(b);
		EXPECT_TRUE(near(pix.getColor(200, 150), c.tint, 6)) << pix.getColor(200, 150);
		EXPECT_TRUE(near(pix.getColor(5, 5), ofColor(0, 0, 0), 2));
	}
}

TEST_F(Button3DTest, ListenersAreRegisteredOnceAndRemovedWithTheButton) {
	ofCoreEvents& ev = ofEvents();
	const size_t moved = ev.mouseMoved.size(), pressed = ev.mousePressed.size(), released = ev.mouseReleased.size();
	{
		Button3D b;
		placed(b);
		b.disable(); // not enabled yet: nothing to remove
		EXPECT_EQ(ev.mousePressed.size(), pressed);
		b.enable();
		b.enable();
		EXPECT_TRUE(b.isEnabled());
		EXPECT_EQ(ev.mouseMoved.size(), moved + 1);
		EXPECT_EQ(ev.mousePressed.size(), pressed + 1);
		EXPECT_EQ(ev.mouseReleased.size(), released + 1);
		b.disable();
		b.disable();
		EXPECT_FALSE(b.isEnabled());
		EXPECT_EQ(ev.mousePressed.size(), pressed);
		b.enable();
	}
	// Destroyed while enabled: the events reach nothing of it.
	EXPECT_EQ(ev.mouseMoved.size(), moved);
	EXPECT_EQ(ev.mousePressed.size(), pressed);
	EXPECT_EQ(ev.mouseReleased.size(), released);
	ofNotifyMouseMoved(200, 150);
	ofNotifyMousePressed(200, 150, 0);
	ofNotifyMouseReleased(200, 150, 0);

	// A heap button, freed while enabled, as a brain torn down with its scene list.
	auto heap = std::make_unique<Button3D>();
	placed(*heap);
	heap->enable();
	heap.reset();
	ofNotifyMousePressed(200, 150, 0);
	EXPECT_EQ(ev.mousePressed.size(), pressed);
}

TEST_F(Button3DTest, AMissingImageLeavesATwoPixelBoxAtTheNode) {
	Button3D b;
	placed(b, "buttons/none.png");
	EXPECT_FALSE(b.image.isAllocated());
	ASSERT_EQ(b.corners.size(), 4u);
	EXPECT_NEAR(b.hitRect.x, 200, 1);
	EXPECT_NEAR(b.hitRect.y, 150, 1);
	EXPECT_EQ(b.hitRect.width, 2);
	EXPECT_EQ(b.hitRect.height, 2);
	b.enable();
	render(b); // draws nothing, and does not fail
	ofNotifyMousePressed(201, 151, 0);
	EXPECT_TRUE(b.bPressed);
}

TEST_F(Button3DTest, ScaleEasesFivePercentAFrameAtSixtyFramesASecond) {
	struct Case {
		float from, target, dt, expected;
	};
	const Case cases[] = {
	        {0, 0.05f, kDt, 0.0025f},
	        {0.05f, 0, kDt, 0.0475f},
	        {1, 1, kDt, 1},
	        {0, 1, 2 * kDt, 0.1f},
	};
	for (const Case& c : cases) {
		Button3D b;
		b.node.setScale(c.from);
		b.targetScale = c.target;
		b.update(c.dt); // not loaded: only the scale moves
		EXPECT_NEAR(b.node.getScale().x, c.expected, 1e-6f);
		EXPECT_EQ(b.node.getScale().x, b.node.getScale().z);
	}
	// A new button waits disabled with target scale 1 and its two tints.
	Button3D fresh;
	EXPECT_FALSE(fresh.isEnabled());
	EXPECT_EQ(fresh.targetScale, 1);
	EXPECT_EQ(fresh.color, ofColor(255, 185, 109));
	EXPECT_EQ(fresh.overColor, ofColor(240, 20, 60));
	EXPECT_FALSE(fresh.bOver || fresh.bPressed);
}

} // namespace
