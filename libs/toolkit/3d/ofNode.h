#pragma once

#include "ofMatrix4x4.h"
#include "ofQuaternion.h"
#include "ofVec3f.h"

// A position, orientation and scale with an optional parent.
// local = Scale * Rotation * Translation (row vectors: scale first);
// global = local * parent.global. The node looks down its -Z axis.
// There is no list of children: a child holds a plain pointer to its parent,
// which must outlive it.
class ofNode {
public:
	ofNode();
	virtual ~ofNode() {}

	// With bMaintainGlobalTransform the old global matrix becomes the new local
	// one (the new parent's transform is not taken out).
	void setParent(ofNode& parent, bool bMaintainGlobalTransform = false);
	void clearParent(bool bMaintainGlobalTransform = false);
	ofNode* getParent() const { return parent; }

	ofVec3f getPosition() const { return position; }
	float getX() const { return position.x; }
	float getY() const { return position.y; }
	float getZ() const { return position.z; }

	// Axes in the parent's space.
	ofVec3f getXAxis() const { return axis[0]; }
	ofVec3f getYAxis() const { return axis[1]; }
	ofVec3f getZAxis() const { return axis[2]; }
	ofVec3f getSideDir() const { return getXAxis(); }
	ofVec3f getLookAtDir() const { return -getZAxis(); }
	ofVec3f getUpDir() const { return getYAxis(); }

	float getPitch() const { return getOrientationEuler().x; }
	float getHeading() const { return getOrientationEuler().y; }
	float getRoll() const { return getOrientationEuler().z; }

	ofQuaternion getOrientationQuat() const { return orientation; }
	// Degrees; the inverse of setOrientation(ofVec3f).
	ofVec3f getOrientationEuler() const { return orientation.getEuler(); }
	ofVec3f getScale() const { return scale; }

	const ofMatrix4x4& getLocalTransformMatrix() const { return localTransformMatrix; }
	ofMatrix4x4 getGlobalTransformMatrix() const;
	ofVec3f getGlobalPosition() const;
	ofQuaternion getGlobalOrientation() const;
	// Product of the scales up the chain (rotation ignored).
	ofVec3f getGlobalScale() const;

	// Decomposes m into position, orientation and scale; the cached axes are
	// left as they were until the next rebuild.
	void setTransformMatrix(const ofMatrix4x4& m44);

	void setPosition(float px, float py, float pz);
	void setPosition(const ofVec3f& p);
	void setGlobalPosition(float px, float py, float pz);
	void setGlobalPosition(const ofVec3f& p);

	void setOrientation(const ofQuaternion& q);
	// Degrees: about X by x, then about Z by z, then about Y by y.
	void setOrientation(const ofVec3f& eulerAngles);
	void setGlobalOrientation(const ofQuaternion& q);

	void setScale(float s);
	void setScale(float sx, float sy, float sz);
	void setScale(const ofVec3f& s);

	void move(float x, float y, float z);
	void move(const ofVec3f& offset);

	// Along the node's own X, Y and Z axes; dolly(+) moves backwards (+Z).
	void truck(float amount);
	void boom(float amount);
	void dolly(float amount);

	// About the node's own X, Y and Z axes.
	void tilt(float degrees);
	void pan(float degrees);
	void roll(float degrees);

	// Applied after the current orientation, in the parent's space.
	void rotate(const ofQuaternion& q);
	void rotate(float degrees, const ofVec3f& v);
	void rotate(float degrees, float vx, float vy, float vz);

	void rotateAround(const ofQuaternion& q, const ofVec3f& point);
	void rotateAround(float degrees, const ofVec3f& axis, const ofVec3f& point);

	// Turns the node so that its -Z axis points at the target.
	void lookAt(const ofVec3f& lookAtPosition, ofVec3f upVector = ofVec3f(0, 1, 0));
	void lookAt(const ofNode& lookAtNode, const ofVec3f& upVector = ofVec3f(0, 1, 0));

	void orbit(float longitude, float latitude, float radius, const ofVec3f& centerPoint = ofVec3f(0, 0, 0));
	void orbit(float longitude, float latitude, float radius, ofNode& centerNode);

	// Pushes the GL matrix and multiplies in the global transform.
	void transformGL() const;
	void restoreTransformGL() const;

	// Position to 0 and orientation to identity; the scale is kept.
	void resetTransform();

	virtual void customDraw();
	virtual void draw();

protected:
	ofNode* parent;

	void createMatrix();

	virtual void onPositionChanged() {}
	virtual void onOrientationChanged() {}
	virtual void onScaleChanged() {}

private:
	ofVec3f position;
	ofQuaternion orientation;
	ofVec3f scale;
	ofVec3f axis[3];
	ofMatrix4x4 localTransformMatrix;
};
