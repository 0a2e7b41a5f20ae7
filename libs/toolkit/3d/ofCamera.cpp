/*
 * Builds the camera's projection and model-view matrices and converts points between world,
 * normalized device and screen coordinates. Every method taking a viewport passes it through
 * resolve first. begin() fills in zero clip planes, sets the GL viewport and orientation, and
 * loads the projection and the inverse of the node's global transform into the GL renderer; end()
 * pops the view begin() pushed. Points are multiplied as row vectors, so the model-view matrix
 * comes first in the combined product.
 */
#include "ofCamera.h"

#include <cmath>

#include "ofGLRenderer.h"
#include "ofGraphics.h"

ofRectangle ofCamera::resolve(const ofRectangle& viewport) {
	// Only a rectangle with both sides zero counts as empty; width 0 with height 100 is used as
	// given.
	if (viewport.width == 0 && viewport.height == 0) {
		return ofGetCurrentViewport();
	}
	return viewport;
}

float ofCamera::getImagePlaneDistance(ofRectangle viewport) const {
	viewport = resolve(viewport);
	// PI * fov / 360 is half the fov in radians; height 768 and fov 60 give 768 / (2 * tan 30°) ≈
	// 665.
	return viewport.height / (2.0f * std::tan(static_cast<float>(PI) * fov / 360.0f));
}

void ofCamera::calcClipPlanes(const ofRectangle& viewport) {
	// Computed once and stored: later viewport changes keep these values.
	if (nearClip == 0 || farClip == 0) {
		float dist = getImagePlaneDistance(viewport);
		// Only zero planes are filled in: with dist 665, near ≈ 6.65 and far ≈ 6651.
		nearClip = (nearClip == 0) ? dist / 100.0f : nearClip;
		farClip = (farClip == 0) ? dist * 10.0f : farClip;
	}
}

// Puts the eye over the native viewport centre, at the distance where the viewport height fills
// the fov, looking at z = 0 with y up. A zero near becomes dist / 10 here: height 600 and fov 60
// give dist ≈ 520, near ≈ 52, far ≈ 5196.
void ofCamera::setupPerspective(bool _vFlip, float _fov, float nearDist, float farDist, const ofVec2f& _lensOffset) {
	ofRectangle orientedViewport = ofGetNativeViewport();
	float eyeX = orientedViewport.width / 2;
	float eyeY = orientedViewport.height / 2;
	float halfFov = static_cast<float>(PI) * _fov / 360.0f;
	float dist = eyeY / std::tan(halfFov);
	if (nearDist == 0) nearDist = dist / 10.0f;
	if (farDist == 0) farDist = dist * 10.0f;

	setFov(_fov);
	setNearClip(nearDist);
	setFarClip(farDist);
	setLensOffset(_lensOffset);
	setForceAspectRatio(false);
	setPosition(eyeX, eyeY, dist);
	lookAt(ofVec3f(eyeX, eyeY, 0), ofVec3f(0, 1, 0));
	vFlip = _vFlip;
}

void ofCamera::setupOffAxisViewPortal(const ofVec3f& topLeft, const ofVec3f& bottomLeft, const ofVec3f& bottomRight) {
	ofVec3f bottomEdge = bottomRight - bottomLeft;
	ofVec3f leftEdge = topLeft - bottomLeft;
	ofVec3f bottomEdgeNorm = bottomEdge.getNormalized();
	ofVec3f leftEdgeNorm = leftEdge.getNormalized();
	ofVec3f bottomLeftToCam = getPosition() - bottomLeft;
	ofVec3f cameraLookVector = leftEdgeNorm.getCrossed(bottomEdgeNorm);
	ofVec3f cameraUpVector = leftEdgeNorm;
	// Orientation whose rows are side, up and back.
	ofVec3f side = cameraUpVector.getCrossed(cameraLookVector);
	ofMatrix4x4 rot(side.x, side.y, side.z, 0, cameraUpVector.x, cameraUpVector.y, cameraUpVector.z, 0,
	                cameraLookVector.x, cameraLookVector.y, cameraLookVector.z, 0, 0, 0, 0, 1);
	setOrientation(rot.getRotate());
	float distToPlane = bottomLeftToCam.dot(cameraLookVector);
	float w = bottomEdge.length();
	float h = leftEdge.length();
	// The camera's place along the edge relative to its centre, in half widths: w 2 and a camera
	// 1.5 along give 0.5, stored negated as the lens offset.
	float offX = (bottomLeftToCam.dot(bottomEdgeNorm) - w / 2) / (w / 2);
	float offY = (bottomLeftToCam.dot(leftEdgeNorm) - h / 2) / (h / 2);
	setLensOffset(ofVec2f(-offX, -offY));
	setAspectRatio(w / h);
	// Full vertical angle of the half height at distToPlane: h 2 at distance 1 gives 90°.
	setFov(2.0f * static_cast<float>(RAD_TO_DEG) * std::atan((h / 2) / distToPlane));
}

void ofCamera::begin(ofRectangle viewport) {
	viewport = resolve(viewport);
	// A second begin() before end() does not push again, and one end() pops.
	if (!isActive) {
		ofPushView();
	}
	isActive = true;
	calcClipPlanes(viewport);
	ofViewport(viewport);
	ofSetOrientation(ofGetOrientation(), vFlip);
	ofGLRenderer& r = ofGetGLRenderer();
	r.loadProjection(getProjectionMatrix(viewport));
	r.loadModelView(getModelViewMatrix());
}

void ofCamera::end() {
	if (isActive) {
		ofPopView();
		isActive = false;
	}
}

ofMatrix4x4 ofCamera::getProjectionMatrix(ofRectangle viewport) const {
	viewport = resolve(viewport);
	ofMatrix4x4 m;
	if (isOrtho) {
		m.makeOrthoMatrix(0, viewport.width, 0, viewport.height, nearClip, farClip);
	} else {
		float aspect = forceAspectRatio ? aspectRatio : viewport.width / viewport.height;
		m.makePerspectiveMatrix(fov, aspect, nearClip, farClip);
		m.postMultTranslate(-lensOffset.x, -lensOffset.y, 0);
	}
	return m;
}

ofMatrix4x4 ofCamera::getModelViewMatrix() const { return getGlobalTransformMatrix().getInverse(); }

ofMatrix4x4 ofCamera::getModelViewProjectionMatrix(ofRectangle viewport) const {
	return getModelViewMatrix() * getProjectionMatrix(viewport);
}

ofVec3f ofCamera::worldToScreen(ofVec3f worldXYZ, ofRectangle viewport) const {
	viewport = resolve(viewport);
	ofVec3f c = worldXYZ * getModelViewProjectionMatrix(viewport);
	ofVec3f screen;
	// Viewport (0, 0, 800, 600) and NDC (0, 0) give (400, 300); NDC y of +1 maps to the top edge.
	screen.x = (c.x + 1.0f) / 2.0f * viewport.width + viewport.x;
	screen.y = (1.0f - c.y) / 2.0f * viewport.height + viewport.y;
	screen.z = c.z;
	return screen;
}

ofVec3f ofCamera::screenToWorld(ofVec3f screenXYZ, ofRectangle viewport) const {
	viewport = resolve(viewport);
	ofVec3f ndc;
	ndc.x = 2.0f * (screenXYZ.x - viewport.x) / viewport.width - 1.0f;
	ndc.y = 1.0f - 2.0f * (screenXYZ.y - viewport.y) / viewport.height;
	ndc.z = screenXYZ.z;
	return ndc * getModelViewProjectionMatrix(viewport).getInverse();
}

ofVec3f ofCamera::worldToCamera(ofVec3f worldXYZ, ofRectangle viewport) const {
	return worldXYZ * getModelViewProjectionMatrix(resolve(viewport));
}

ofVec3f ofCamera::cameraToWorld(ofVec3f cameraXYZ, ofRectangle viewport) const {
	return cameraXYZ * getModelViewProjectionMatrix(resolve(viewport)).getInverse();
}
