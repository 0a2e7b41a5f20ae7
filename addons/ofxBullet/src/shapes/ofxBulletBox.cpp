/*
 * Builds a box body from full side lengths: it halves them into the half extents of a Bullet box
 * shape, passes shape, pose and mass to the base wrapper, and gives the body a marker as user
 * data. Drawing reads the size back from the shape.
 */
#include "ofxBulletBox.h"

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofxBulletConversions.h"

ofxBulletBox::ofxBulletBox() : type(1) {}

ofxBulletBox::~ofxBulletBox() { remove(); }

void ofxBulletBox::create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float sizeX, float sizeY,
                          float sizeZ) {
	btTransform transform(btQuaternion::getIdentity(), ofxBulletToBt(location));
	create(world, transform, mass, sizeX, sizeY, sizeZ);
}

void ofxBulletBox::create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float sizeX, float sizeY,
                          float sizeZ) {
	if (shape) remove();
	// Sizes 2, 4 and 6 become half extents 1, 2 and 3.
	ofxBulletBaseShape::create(world, new btBoxShape(btVector3(sizeX, sizeY, sizeZ) * btScalar(0.5)), transform, mass);
	createInternalUserData();
}

ofVec3f ofxBulletBox::getSize() const {
	if (!shape) return ofVec3f();
	return ofxBulletToOf(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin() * 2);
}

void ofxBulletBox::draw() {
	if (!checkDrawable("ofxBulletBox")) return;
	const ofVec3f size = getSize();
	transformGL();
	ofDrawBox(0, 0, 0, size.x, size.y, size.z);
	restoreTramsformGL();
}
