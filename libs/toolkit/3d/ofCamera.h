/*
 * Declares a camera whose view comes from its ofNode transform and whose projection comes from the
 * fields below. Setters only store values; matrices are built on request and loaded into GL in
 * begin().
 */
#pragma once

#include "ofMatrix4x4.h"
#include "ofNode.h"
#include "ofRectangle.h"
#include "ofVec2f.h"

// A perspective (or orthographic) camera. begin() pushes the view and loads its
// matrices; near/far of 0 are computed from the viewport at the first begin().
class ofCamera : public ofNode {
public:
	ofCamera() = default;
	virtual ~ofCamera() = default;

	void setFov(float f) { fov = f; }
	void setNearClip(float f) { nearClip = f; }
	void setFarClip(float f) { farClip = f; }
	void setLensOffset(const ofVec2f& offset) { lensOffset = offset; }
	// Setting a ratio also forces it; setupPerspective turns forcing off again.
	void setAspectRatio(float a) {
		aspectRatio = a;
		forceAspectRatio = true;
	}
	void setForceAspectRatio(bool force) { forceAspectRatio = force; }
	float getFov() const { return fov; }
	float getNearClip() const { return nearClip; }
	float getFarClip() const { return farClip; }
	ofVec2f getLensOffset() const { return lensOffset; }
	bool getForceAspectRatio() const { return forceAspectRatio; }
	float getAspectRatio() const { return aspectRatio; }
	void setVFlip(bool b) { vFlip = b; }
	bool isVFlipped() const { return vFlip; }

	void enableOrtho() { isOrtho = true; }
	void disableOrtho() { isOrtho = false; }
	bool getOrtho() const { return isOrtho; }

	float getImagePlaneDistance(ofRectangle viewport = ofRectangle()) const;
	void setupPerspective(bool vFlip = true, float fov = 60, float nearDist = 0, float farDist = 0,
	                      const ofVec2f& lensOffset = ofVec2f(0.0f, 0.0f));
	void setupOffAxisViewPortal(const ofVec3f& topLeft, const ofVec3f& bottomLeft, const ofVec3f& bottomRight);

	virtual void begin(ofRectangle viewport = ofRectangle());
	virtual void end();

	ofMatrix4x4 getProjectionMatrix(ofRectangle viewport = ofRectangle()) const;
	ofMatrix4x4 getModelViewMatrix() const;
	ofMatrix4x4 getModelViewProjectionMatrix(ofRectangle viewport = ofRectangle()) const;

	// Screen coordinates are y-down from the viewport top; z is NDC depth (-1 near, +1 far).
	ofVec3f worldToScreen(ofVec3f worldXYZ, ofRectangle viewport = ofRectangle()) const;
	ofVec3f screenToWorld(ofVec3f screenXYZ, ofRectangle viewport = ofRectangle()) const;
	ofVec3f worldToCamera(ofVec3f worldXYZ, ofRectangle viewport = ofRectangle()) const;
	ofVec3f cameraToWorld(ofVec3f cameraXYZ, ofRectangle viewport = ofRectangle()) const;

protected:
	void calcClipPlanes(const ofRectangle& viewport);

private:
	// An empty rectangle stands for "the current viewport".
	static ofRectangle resolve(const ofRectangle& viewport);

	// The orthographic projection spans 0..width and 0..height of the viewport and ignores fov,
	// aspect and lens offset.
	bool isOrtho = false;
	float fov = 60;
	float nearClip = 0;
	float farClip = 0;
	// Applied after projection as a translation of (-x, -y).
	ofVec2f lensOffset;
	bool forceAspectRatio = false;
	// Used only while forceAspectRatio is set.
	float aspectRatio = 4.0f / 3.0f;
	// Passed to ofSetOrientation in begin().
	bool vFlip = false;
	// Set by begin() and cleared by end(), so repeated begin() calls push the view once.
	bool isActive = false;
};
