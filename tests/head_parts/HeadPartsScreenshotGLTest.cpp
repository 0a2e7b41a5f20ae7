// Pictures of the brain for a person to look at, saved to <build>/test-pictures/: the grown
// network swaying after beats, and the song word with both buttons, the replay one hovered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BinRect.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "HeadBrain.h"
#include "ofAppFrameState.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLight.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

// Fixed random seeds keep node starts and speeds the same from run to run. Each test then sets its
// own camera and times the brain with frames() before taking one render.
class BrainScreenshot : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(960, 600)) GTEST_SKIP() << "no GL context";
		ofSeedRandom(17);
		// Without ARB rectangle textures, the texture is addressed with 0..1 coordinates, which
		// matches the brain's UVs. TearDown switches ARB back on, so later tests in the same
		// process are not affected.
		ofDisableArbTex(); // as the program runs: the brain's UVs are 0..1
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::deltaTime = kDt;
		ofAppFrameState::inputTypeQueue = -1;
		brain.setup(nullptr);
		brain.node.setScale(100);
		cam = CameraManager::__instance.getCamera();
		cam->resetTransform();
		cam->setNearClip(1);
		cam->setFarClip(5000);
	}
	void TearDown() override {
		ofEnableArbTex();
		ofSetElapsedTimeSource({});
		ofAppFrameState::inputTypeQueue = -1;
	}

	// The clock moves first on each frame. With beats on, a low band beat at pulse 0.8 lands every
	// 30 frames, which is twice a second at 60 frames per second.
	void frames(int n, bool beats) {
		BinRect band;
		for (int i = 0; i < n; ++i) {
			micros += static_cast<uint64_t>(kDt * 1e6);
			if (beats && i % 30 == 0) {
				band.pulse = 0.8f;
				brain.beatEvent(BeatCode::LowBand, &band);
			}
			brain.update(kDt);
			brain.lateUpdate(kDt);
		}
	}

	// As the head scene draws: lit by a light at the camera, depth tested.
	ofPixels render() {
		// The background is cleared to (12,8,18), the colour the pixel counts look for. The light
		// is placed at the camera. readWindow returns what was drawn.
		ofBackground(12, 8, 18);
		ofGLBeginFrame();
		cam->begin();
		ofEnableDepthTest();
		ofLight light;
		light.setup();
		light.setPointLight();
		light.setPosition(cam->getPosition());
		ofSetColor(255, 255, 255);
		ofEnableLighting();
		light.enable();
		brain.draw();
		light.disable();
		ofDisableLighting();
		ofDisableDepthTest();
		cam->end();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	GLTestContext context;
	uint64_t micros = 1'000'000;
	HeadBrain brain;
	ofCamera* cam = nullptr;
};

TEST_F(BrainScreenshot, TheGrownNetwork) {
	cam->setPosition(105, 45, 95);
	cam->lookAt(ofVec3f(0, 0, 0));
	brain.nodeLengthTarget = 35;
	brain.activate();
	// 14 seconds of beats run past every node start, which activate sets within 10 s, so most
	// nodes have had time to grow.
	frames(60 * 14, true);
	// Just after a beat, while the lines glow.
	BinRect band;
	band.pulse = 1;
	brain.beatEvent(BeatCode::LowBand, &band);
	frames(3, false);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_parts_brain_network");
	int grown = 0;
	for (const HeadBrainParticle& p : brain.nodes) grown += p.grow > 0.5f;
	// More than half the nodes must be past half growth, and more than 10000 pixels must stay
	// within 3 of the background colour.
	EXPECT_GT(grown, brain.numNodes / 2);
	EXPECT_GT(countNear(pix, ofColor(12, 8, 18), 3), 10000) << "background around the brain";
}

TEST_F(BrainScreenshot, TheWordWithBothButtonsOneHovered) {
	cam->setPosition(225, 40, 0);
	cam->lookAt(ofVec3f(40, 35, 0));
	brain.nodeLengthTarget = 15;
	brain.activate();
	brain.activateEmberlit();
	frames(60 * 6, true);
	brain.activateButtons();
	// The buttons are activated after 6 s, then get 10 more seconds of frames.
	frames(60 * 10, true);
	// The viewport matches the 960x600 window, so worldToScreen gives window pixels for the mouse
	// move.
	ofViewport(0, 0, 960, 600);
	const ofVec3f over = cam->worldToScreen(brain.replayButton.node.getGlobalPosition());
	ofNotifyMouseMoved(over.x, over.y);
	ASSERT_TRUE(brain.replayButton.bOver);
	ASSERT_FALSE(brain.liveInputButton.bOver);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_parts_word_buttons");
	// More than 50 pixels near replay's hover colour and more than 50 near live input's normal
	// colour show both buttons drawn in their states.
	EXPECT_GT(countNear(pix, brain.replayButton.overColor, 40), 50);
	EXPECT_GT(countNear(pix, brain.liveInputButton.color, 40), 50);
}

} // namespace
