// The head as the head scene draws it, for a person to look at: whole and lit from the camera's
// side, an eye out on its chain, lasers firing, a third broken off, all of it broken with the brain
// showing. The pictures go to <build>/test-pictures/.
#include <algorithm>
#include <filesystem>

#include "HeadFixture.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLight.h"

namespace {

// Mean brightness of the pixels inside a centred box (fractions of the picture).
float meanGrey(const ofPixels& pix, float w, float h) {
	double sum = 0;
	int n = 0;
	int x0 = static_cast<int>(pix.getWidth() * (0.5f - w / 2)), x1 = static_cast<int>(pix.getWidth() * (0.5f + w / 2));
	int y0 = static_cast<int>(pix.getHeight() * (0.5f - h / 2)),
	    y1 = static_cast<int>(pix.getHeight() * (0.5f + h / 2));
	for (int y = y0; y < y1; y += 2)
		for (int x = x0; x < x1; x += 2) {
			ofColor c = pix.getColor(x, y);
			sum += (c.r + c.g + c.b) / 3.0;
			++n;
		}
	return n ? static_cast<float>(sum / n) : 0;
}

int countGreen(const ofPixels& pix) {
	int n = 0;
	for (int y = 0; y < pix.getHeight(); y += 2)
		for (int x = 0; x < pix.getWidth(); x += 2) {
			ofColor c = pix.getColor(x, y);
			if (c.g > 120 && c.g > c.r + 60 && c.g > c.b + 30) ++n;
		}
	return n;
}

class HeadScreenshot : public HeadFixture {
protected:
	void SetUp() override {
		open(1400, 868);
		if (IsSkipped()) return;
		light.setup();
		light.setAmbientColor(ofFloatColor(30 / 255.0f));
		light.setDiffuseColor(ofFloatColor(170 / 255.0f));
		light.setSpecularColor(ofFloatColor(140 / 255.0f));
		makeHead();
		frames(10);
	}

	// The head scene's draw, with its light at the camera.
	ofPixels render() {
		ofCamera& cam = CameraManager::__instance.cam;
		light.setPosition(cam.getPosition());
		ofBackground(0);
		ofGLBeginFrame();
		cam.begin();
		ofEnableDepthTest();
		ofSetColor(255, 255, 255);
		ofEnableLighting();
		light.enable();
		ofSetColor(255, 255, 255);
		head->draw();
		light.disable();
		ofDisableLighting();
		head->drawNoLighting();
		ofDisableDepthTest();
		cam.end();
		ofGLEndFrame();
		return GLTestContext::readWindow();
	}

	ofLight light;
};

} // namespace

TEST_F(HeadScreenshot, IntactHeadIsLitFromTheCamerasSide) {
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_intact");
	// The face towards the camera catches the light.
	EXPECT_GT(meanGrey(pix, 0.15f, 0.2f), 80);
}

TEST_F(HeadScreenshot, EyeDanglesOnItsChain) {
	quietly([this] { head->popOutEye(); });
	// Just out, still swinging down out of the face.
	frames(14);
	// From the side, where the chain hangs out of the face.
	CameraManager::__instance.cam.setPosition(-150, -80, 120);
	CameraManager::__instance.cam.lookAt(ofVec3f(0, 0, 210));
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_eye_out");
	int red = 0;
	for (int y = 0; y < pix.getHeight(); y += 2)
		for (int x = 0; x < pix.getWidth(); x += 2) {
			ofColor c = pix.getColor(x, y);
			if (c.r > 120 && c.r > c.g + 60) ++red;
		}
	// The socket and the tube are red.
	EXPECT_GT(red, 50);
}

TEST_F(HeadScreenshot, LasersFire) {
	quietly([this] {
		head->popOutEye();
		head->popOutEye();
	});
	frames(60);
	ofSetMousePressedState(0, true);
	frames(25);
	head->eyes[0]->laser();
	head->eyes[1]->laser();
	frames(1);
	ofSetMousePressedState(0, false);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_lasers");
	EXPECT_GT(countGreen(pix), 100);
}

TEST_F(HeadScreenshot, BreakAtAThird) {
	const ofPixels intact = render();
	const int total = head->getTotalTris();
	const int third = head->getBreakCount(0.3f);
	EXPECT_NEAR(third, 0.3 * total, 1);
	quietly([&] { head->breakApart(third); });
	frames(45);
	const ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_break_30");
	EXPECT_EQ(head->totalBrokenOffTris, third);
	EXPECT_EQ(std::count(head->brokenTris.begin(), head->brokenTris.end(), true), third);
	EXPECT_EQ(head->breakParticles.size(), static_cast<size_t>(third)) << "each broken face flies";
	EXPECT_EQ(head->intactMesh.getNumVertices(), static_cast<size_t>(3 * (total - third))) << "the rest stays";
	int changed = 0;
	for (int y = 0; y < static_cast<int>(pix.getHeight()); y += 2)
		for (int x = 0; x < static_cast<int>(pix.getWidth()); x += 2)
			changed += near(pix.getColor(x, y), intact.getColor(x, y), 16) ? 0 : 1;
	EXPECT_GT(changed, 2000) << "the head looks broken";
}

TEST_F(HeadScreenshot, FullyBrokenShowsTheBrain) {
	quietly([this] {
		// Late in the song: the brain's network has grown.
		head->brain.nodeLengthTarget = 35;
		head->brain.nodeLength = 35;
		head->brain.activate();
		for (HeadBrainParticle& p : head->brain.nodes) {
			p.startTime = 0;
			p.grow = 0.9f;
		}
		head->breakApart(head->getTotalTris());
	});
	frames(420);
	// Closer, on the brain left standing on the neck.
	ofVec3f brain = head->brain.node.getGlobalPosition();
	CameraManager::__instance.cam.setPosition(brain + ofVec3f(-40, 30, -170));
	CameraManager::__instance.cam.lookAt(brain);
	ofPixels pix = render();
	GLTestContext::savePicture(pix, "head_broken");
	EXPECT_EQ(head->intactMesh.getNumVertices(), 0u);
	EXPECT_GT(meanGrey(pix, 0.3f, 0.4f), 5);
}
