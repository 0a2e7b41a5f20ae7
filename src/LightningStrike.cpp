#include "LightningStrike.h"

#include <cmath>

#include "ofGLFrameProfile.h"
#include "CameraManager.h"
#include "TerrainManager.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace kd {
namespace {

// One four-cornered band as a triangle strip a, b, c, d in the current colour; in outline
// style a line strip through the same points.
void drawQuad(ofVec3f& a, ofVec3f& b, ofVec3f& c, ofVec3f& d) {
	const float xyz[12] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z};
	glEnableClientState(GL_VERTEX_ARRAY);
	glVertexPointer(3, GL_FLOAT, 0, xyz);
	ofGLCountDraw();
	glDrawArrays(ofGetFill() == OF_FILLED ? GL_TRIANGLE_STRIP : GL_LINE_STRIP, 0, 4);
}

} // namespace
} // namespace kd

namespace {

// Frames to full strength from the start value, at 60 frames per second.
constexpr float kRiseFrames = 3.0f;
// The core breathes with this angular speed, in step for all beams.
constexpr float kFlickerSpeed = 5.0f;
// The band narrows towards its top.
constexpr float kTopNarrowing = 0.9f;
// Scorch disc radius per unit of half-width, in canvas pixels.
constexpr float kScorchPixels = 90.0f;

} // namespace

LightningStrike::LightningStrike()
    : color(255, 255, 255, 255), birthTime(ofGetElapsedTimef()), riseTime(ofRandom(0.15f, 0.25f)),
      fadeTime(ofRandom(0.1f, 0.15f)) {}

void LightningStrike::setup(ofVec3f aDirection, ofVec3f aPosition, float aMaxWidth, ofColor aColor) {
	direction = aDirection;
	position = aPosition;
	maxWidth = aMaxWidth;
	color = aColor;
	width = 0;
}

void LightningStrike::update(float dt) {
	const float now = ofGetElapsedTimef();
	if (now - birthTime < riseTime) {
		amount += dt * 60.0f * (1.0f / kRiseFrames);
	} else {
		amount -= (1.0f / 60.0f) / fadeTime * (60.0f * dt);
		if (amount < 0) {
			amount = 0;
			bRemove = true;
		}
	}
	amount = ofClamp(amount, 0, 1);
	width = amount * maxWidth;
	flickerWidth = ofMap(std::cos(kFlickerSpeed * now), -1, 1, 0.5f * width, 1.5f * width, true);
}

void LightningStrike::draw() {
	// Across the view, whichever way the camera turns.
	const ofVec3f side = CameraManager::__instance.getCamera()->getSideDir();
	const ofVec3f top = position + direction * length;

	ofSetColor(color);
	ofVec3f a = top + side * width * kTopNarrowing;
	ofVec3f b = top - side * width * kTopNarrowing;
	ofVec3f c = position + side * width;
	ofVec3f d = position - side * width;
	kd::drawQuad(a, b, c, d);

	ofSetColor(255, 255, 255);
	const ofVec3f back(0, 0, 1);
	a = top + side * flickerWidth * kTopNarrowing + back;
	b = top - side * flickerWidth * kTopNarrowing + back;
	c = position + side * flickerWidth + back;
	d = position - side * flickerWidth + back;
	kd::drawQuad(a, b, c, d);
}

void LightningStrike::drawIntoTerrain(float, float) {
	TerrainManager& terrain = TerrainManager::__instance;
	// Binding an unallocated canvas binds nothing: the disc would land in the window.
	if (!terrain.getFbo()->isAllocated()) {
		return;
	}
	ofVec3f point;
	ofVec3f normal;
	ofVec2f tcoord(0, 0);
	// Off the terrain there is no ground to scorch.
	if (!terrain.getPointOnTerrain(position, point, normal, tcoord)) {
		return;
	}
	const ofVec2f p = terrain.getMeshTcoordInFboSpace(tcoord);
	ofSetColor(color);
	ofCircle(p.x, p.y, width * kScorchPixels);
}
