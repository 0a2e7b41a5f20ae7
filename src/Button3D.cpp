/*
 * Shows an image on a node in the 3D scene and makes it clickable. Each update projects the
 * image's four corners through the node's global transform and the rig's camera into window
 * coordinates and grows hitRect around them. The mouse handlers that enable registers test the
 * pointer against that rectangle. load must run first, because update projects nothing until the
 * corner vectors exist.
 */
#include "Button3D.h"

#include <utility>

#include "CameraManager.h"
#include "ofGraphics.h"
#include "ofMath.h"

namespace {
// After the application's own mouse handling.
const int listenerPriority = 200;
} // namespace

// Removing the listeners here keeps the event system from calling into a destroyed button.
Button3D::~Button3D() { disable(); }

void Button3D::load(std::string file) {
	// A missing file is logged by the image loader and leaves the image empty.
	image.loadImage(file);
	image.setAnchorPercent(0.5f, 0.5f);
	corners.assign(4, ofVec3f());
	screenCorners.assign(4, ofVec2f());
}

void Button3D::update(float dt) {
	if (corners.size() == 4 && screenCorners.size() == 4) {
		// Half sizes, because the centred anchor spreads the image from -w to w and -h to h around
		// the node.
		const float w = image.getWidth() * 0.5f;
		const float h = image.getHeight() * 0.5f;
		corners[0].set(-w, -h, 0);
		corners[1].set(w, -h, 0);
		corners[2].set(w, h, 0);
		corners[3].set(-w, h, 0);
		const ofMatrix4x4 global = node.getGlobalTransformMatrix();
		ofCamera* cam = CameraManager::__instance.getCamera();
		const ofRectangle viewport = ofGetCurrentViewport();
		for (int i = 0; i < 4; ++i) {
			corners[i] = corners[i] * global;
			// Uses the viewport current at update time, so the box matches the drawing only when
			// both use the same viewport.
			const ofVec3f s = cam->worldToScreen(corners[i], viewport);
			screenCorners[i].set(s.x, s.y);
		}
		// Starting from a 2 x 2 box at the first corner keeps an empty image clickable at the
		// node's screen point.
		hitRect.set(screenCorners[0].x, screenCorners[0].y, 2, 2);
		for (int i = 1; i < 4; ++i) hitRect.growToInclude(screenCorners[i].x, screenCorners[i].y);
	}
	// Eases the uniform scale 5 % of the way per 60 Hz frame: scale 1 heading to 2 at dt 1/60
	// gives 1.05.
	node.setScale(ofLerp(node.getScale().x, targetScale, dt * 0.05f * 60.f));
}

void Button3D::draw() {
	node.transformGL();
	ofSetColor(bOver ? overColor : color);
	if (image.isAllocated()) image.draw(0, 0);
	node.restoreTransformGL();
}

void Button3D::enable() {
	if (bEnabled) return;
	ofAddListener(ofEvents().mouseMoved, this, &Button3D::onMouseMoved, listenerPriority);
	ofAddListener(ofEvents().mousePressed, this, &Button3D::onMousePressed, listenerPriority);
	ofAddListener(ofEvents().mouseReleased, this, &Button3D::onMouseReleased, listenerPriority);
	bEnabled = true;
}

void Button3D::disable() {
	if (!bEnabled) return;
	ofRemoveListener(ofEvents().mouseMoved, this, &Button3D::onMouseMoved, listenerPriority);
	ofRemoveListener(ofEvents().mousePressed, this, &Button3D::onMousePressed, listenerPriority);
	ofRemoveListener(ofEvents().mouseReleased, this, &Button3D::onMouseReleased, listenerPriority);
	bEnabled = false;
}

// Hover changes only on pointer motion, so a node moving under a still pointer keeps its old
// bOver.
void Button3D::onMouseMoved(ofMouseEventArgs& args) { bOver = hitRect.inside(args.x, args.y); }

void Button3D::onMousePressed(ofMouseEventArgs& args) { bPressed = hitRect.inside(args.x, args.y); }

void Button3D::onMouseReleased(ofMouseEventArgs&) { bPressed = false; }
