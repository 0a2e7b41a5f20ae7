/*
 * Keeps a local transform matrix in step with separate position, orientation and scale fields.
 * Position edits patch only the translation row, while orientation and scale edits rebuild the
 * whole matrix and the cached unit axes through createMatrix. Global values are recomputed on each
 * call by walking the parent pointers. The virtual on...Changed hooks run after edits so that
 * subclasses can react.
 */
#include "ofNode.h"
#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofMath.h"

// Scale is set to 1 in the initialiser list before setOrientation runs createMatrix, which divides
// by scale. Virtual hooks called from the constructor run ofNode's empty versions, not a
// subclass's overrides.
ofNode::ofNode() : parent(nullptr), scale(1, 1, 1) {
	setPosition(ofVec3f(0, 0, 0));
	setOrientation(ofVec3f(0, 0, 0));
	setScale(1);
}

void ofNode::setParent(ofNode& newParent, bool bMaintainGlobalTransform) {
	if (bMaintainGlobalTransform) {
		// Captured before the parent changes; read afterwards it would already include the new
		// parent.
		ofMatrix4x4 globalTransform(getGlobalTransformMatrix());
		parent = &newParent;
		setTransformMatrix(globalTransform);
	} else {
		parent = &newParent;
	}
}

void ofNode::clearParent(bool bMaintainGlobalTransform) {
	if (bMaintainGlobalTransform) {
		ofMatrix4x4 globalTransform(getGlobalTransformMatrix());
		parent = nullptr;
		setTransformMatrix(globalTransform);
	} else {
		parent = nullptr;
	}
}

// Recomputed recursively on every call, with no cache, so the cost grows with the depth of the
// chain.
ofMatrix4x4 ofNode::getGlobalTransformMatrix() const {
	if (parent) return getLocalTransformMatrix() * parent->getGlobalTransformMatrix();
	return getLocalTransformMatrix();
}

ofVec3f ofNode::getGlobalPosition() const { return getGlobalTransformMatrix().getTranslation(); }

ofQuaternion ofNode::getGlobalOrientation() const { return getGlobalTransformMatrix().getRotate(); }

// Componentwise product: a child scale of (2,1,1) under a parent scale of (3,3,3) gives (6,3,3).
ofVec3f ofNode::getGlobalScale() const {
	if (parent) return getScale() * parent->getGlobalScale();
	return getScale();
}

void ofNode::setTransformMatrix(const ofMatrix4x4& m44) {
	localTransformMatrix = m44;
	ofQuaternion so;
	// decompose writes the fields directly, so the so output is discarded and the cached axes are
	// not refreshed.
	localTransformMatrix.decompose(position, orientation, scale, so);
	onPositionChanged();
	onOrientationChanged();
	onScaleChanged();
}

void ofNode::setPosition(float px, float py, float pz) { setPosition(ofVec3f(px, py, pz)); }

void ofNode::setPosition(const ofVec3f& p) {
	// Only the translation row changes, so the rotation, the scale and the cached axes stay valid
	// without a rebuild.
	position = p;
	localTransformMatrix.setTranslation(position);
	onPositionChanged();
}

void ofNode::setGlobalPosition(float px, float py, float pz) { setGlobalPosition(ofVec3f(px, py, pz)); }

void ofNode::setGlobalPosition(const ofVec3f& p) {
	if (parent == nullptr) {
		setPosition(p);
	} else {
		// Maps the world point into the parent's space: with an unrotated, unscaled parent at
		// (10,0,0), a global (12,0,0) becomes a local (2,0,0).
		setPosition(p * ofMatrix4x4::getInverseOf(parent->getGlobalTransformMatrix()));
	}
}

void ofNode::setOrientation(const ofQuaternion& q) {
	orientation = q;
	createMatrix();
	onOrientationChanged();
}

void ofNode::setOrientation(const ofVec3f& eulerAngles) {
	setOrientation(ofQuaternion(eulerAngles.x, ofVec3f(1, 0, 0), eulerAngles.z, ofVec3f(0, 0, 1), eulerAngles.y,
	                            ofVec3f(0, 1, 0)));
}

void ofNode::setGlobalOrientation(const ofQuaternion& q) {
	if (parent == nullptr) {
		setOrientation(q);
	} else {
		ofMatrix4x4 invParent(ofMatrix4x4::getInverseOf(parent->getGlobalTransformMatrix()));
		// Removes the parent's transform so that the rotation extracted by getRotate is local.
		ofMatrix4x4 m44(ofMatrix4x4(q) * invParent);
		setOrientation(m44.getRotate());
	}
}

void ofNode::setScale(float s) { setScale(s, s, s); }

void ofNode::setScale(float sx, float sy, float sz) { setScale(ofVec3f(sx, sy, sz)); }

void ofNode::setScale(const ofVec3f& s) {
	scale = s;
	createMatrix();
	onScaleChanged();
}

void ofNode::move(float x, float y, float z) { move(ofVec3f(x, y, z)); }

void ofNode::move(const ofVec3f& offset) {
	// The offset is in the parent's space, like position.
	position += offset;
	localTransformMatrix.setTranslation(position);
	onPositionChanged();
}

// The axes come from createMatrix divided by scale, so they are unit length: truck(5) with
// identity orientation moves 5 along +X.
void ofNode::truck(float amount) { move(getXAxis() * amount); }
void ofNode::boom(float amount) { move(getYAxis() * amount); }
void ofNode::dolly(float amount) { move(getZAxis() * amount); }

void ofNode::tilt(float degrees) { rotate(degrees, getXAxis()); }
void ofNode::pan(float degrees) { rotate(degrees, getYAxis()); }
void ofNode::roll(float degrees) { rotate(degrees, getZAxis()); }

// Unlike setOrientation, this does not fire onOrientationChanged.
void ofNode::rotate(const ofQuaternion& q) {
	orientation *= q;
	createMatrix();
}

void ofNode::rotate(float degrees, const ofVec3f& v) { rotate(ofQuaternion(degrees, v)); }

void ofNode::rotate(float degrees, float vx, float vy, float vz) { rotate(ofQuaternion(degrees, ofVec3f(vx, vy, vz))); }

void ofNode::rotateAround(const ofQuaternion& q, const ofVec3f& point) {
	// Moves only the position, turning the offset from point by q; the orientation is unchanged.
	// setGlobalPosition already fires onPositionChanged, so it fires twice.
	setGlobalPosition(q * (getGlobalPosition() - point) + point);
	onPositionChanged();
}

void ofNode::rotateAround(float degrees, const ofVec3f& axis, const ofVec3f& point) {
	rotateAround(ofQuaternion(degrees, axis), point);
}

void ofNode::lookAt(const ofVec3f& lookAtPosition, ofVec3f upVector) {
	if (parent) {
		// Into the parent's space as a point, translation included (not as a direction).
		upVector = upVector * ofMatrix4x4::getInverseOf(parent->getGlobalTransformMatrix());
	}
	// Points from the target back to the node, because the node looks down -Z; if the two
	// positions coincide, the length is 0 and the orientation is left as it is.
	ofVec3f zaxis = (getGlobalPosition() - lookAtPosition).getNormalized();
	if (zaxis.length() > 0) {
		// An up vector parallel to the view line makes this cross product zero.
		ofVec3f xaxis = upVector.getCrossed(zaxis).getNormalized();
		ofVec3f yaxis = zaxis.getCrossed(xaxis);
		ofMatrix4x4 m;
		// Row-vector convention: rows 0 to 2 are the X, Y and Z axes of the new orientation.
		m._mat[0].set(xaxis.x, xaxis.y, xaxis.z, 0);
		m._mat[1].set(yaxis.x, yaxis.y, yaxis.z, 0);
		m._mat[2].set(zaxis.x, zaxis.y, zaxis.z, 0);
		setGlobalOrientation(m.getRotate());
	}
}

void ofNode::lookAt(const ofNode& lookAtNode, const ofVec3f& upVector) {
	lookAt(lookAtNode.getGlobalPosition(), upVector);
}

void ofNode::orbit(float longitude, float latitude, float radius, const ofVec3f& centerPoint) {
	ofVec3f p(0, 0, radius);
	// Clamping to plus or minus 89 degrees keeps the view line from becoming parallel to lookAt's
	// default up (0,1,0). With longitude 0, latitude 0 and radius 100 about the origin, the node
	// sits at (0,0,100) facing the origin.
	p.rotate(ofClamp(latitude, -89, 89), ofVec3f(1, 0, 0));
	p.rotate(longitude, ofVec3f(0, 1, 0));
	p += centerPoint;
	// setPosition is local, so centerPoint acts in the parent's space while lookAt aims at it as a
	// global point.
	setPosition(p);
	lookAt(centerPoint);
}

void ofNode::orbit(float longitude, float latitude, float radius, ofNode& centerNode) {
	orbit(longitude, latitude, radius, centerNode.getGlobalPosition());
}

void ofNode::resetTransform() {
	setPosition(ofVec3f());
	setOrientation(ofVec3f());
}

void ofNode::createMatrix() {
	// Scale first, then rotation, with the translation written last so it is neither scaled nor
	// rotated.
	localTransformMatrix.makeScaleMatrix(scale);
	localTransformMatrix.rotate(orientation);
	localTransformMatrix.setTranslation(position);

	// A zero or negative scale leaves that axis as it was.
	if (scale[0] > 0) axis[0] = localTransformMatrix.getRowAsVec3f(0) / scale[0];
	if (scale[1] > 0) axis[1] = localTransformMatrix.getRowAsVec3f(1) / scale[1];
	if (scale[2] > 0) axis[2] = localTransformMatrix.getRowAsVec3f(2) / scale[2];
}

void ofNode::transformGL() const {
	// Must be paired with restoreTransformGL, which pops this push.
	ofPushMatrix();
	ofMultMatrix(getGlobalTransformMatrix());
}

void ofNode::restoreTransformGL() const { ofPopMatrix(); }

void ofNode::customDraw() {
	// Placeholder drawing: a box of size 10 and axes of length 20; subclasses override it.
	ofDrawBox(10);
	ofDrawAxis(20);
}

void ofNode::draw() {
	// customDraw is virtual, so an override draws inside this node's global transform.
	transformGL();
	customDraw();
	restoreTransformGL();
}
