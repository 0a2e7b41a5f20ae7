/*
 * Draws the background glow and circle on a plane 220 units in front of the camera, turned to face
 * it, with both tinted by one pulse value. beatEvent raises the pulse and update decays it. draw
 * writes no depth, so the background never hides the scene geometry drawn after it.
 */
#include "BackgroundManager.h"

#include "CameraManager.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofNode.h"

namespace {

const ofColor kCircleQuiet(240, 20, 60);
const ofColor kCircleBeat(240, 233, 46);
constexpr float kPlaneAhead = 220.0f;
constexpr float kImageY = -20.0f;
constexpr float kGlowScale = 0.25f;
constexpr float kCircleScale = 0.12f;

void drawCentred(ofTexture& tex, float scale) {
	if (tex.isAllocated()) {
		tex.draw(0, kImageY, tex.getWidth() * scale, tex.getHeight() * scale);
	}
}

} // namespace

void BackgroundManager::setup() {
	ofLoadImage(glowTex, "bgGlow.png");
	glowTex.setAnchorPercent(0.5f, 0.5f);
	ofLoadImage(circleTex, "bgCircle.png");
	circleTex.setAnchorPercent(0.5f, 0.5f);
}

// The clamp caps the pulse at 1.4, so a run of beats cannot build it up without limit. At 60 fps
// (dt = 1/60) the factor is 0.93 per frame, so a pulse of 1 falls to about 0.48 after 10 frames.
void BackgroundManager::update(float dt) { pulse = ofClamp(pulse, 0, 1.4f) * (1.0f - 0.07f * dt * 60.0f); }

void BackgroundManager::beatEvent(BeatCode, BinRect const*) { pulse += 0.2f; }

// Maps a pulse of 0 to 1 onto grey 14 to 65 and clamps it there. A pulse of 0.5 gives 39.5, which
// truncates to 39.
int BackgroundManager::glowGrey() const { return static_cast<int>(ofMap(pulse, 0, 1, 14, 65, true)); }

ofColor BackgroundManager::circleColor() const { return kCircleQuiet.getLerped(kCircleBeat, ofClamp(pulse, 0, 1)); }

void BackgroundManager::draw() {
	ofVec3f camPos = CameraManager::__instance.getCamera()->getPosition();
	ofNode plane;
	plane.setPosition(camPos.x, 0, camPos.z + kPlaneAhead);
	plane.lookAt(camPos, ofVec3f(0, 1, 0));

	ofSetColor(glowGrey());
	// The quads write no depth, so scene objects drawn later behind the plane still pass the depth
	// test.
	glDepthMask(GL_FALSE);
	plane.transformGL();
	drawCentred(glowTex, kGlowScale);
	ofSetColor(circleColor());
	drawCentred(circleTex, kCircleScale);
	plane.restoreTransformGL();
	glDepthMask(GL_TRUE);
}
