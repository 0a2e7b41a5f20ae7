/*
 * Builds a sphere body of a given radius through the base wrapper, with a marker as user data, and
 * draws a sphere of the shape's radius at the body's interpolated pose.
 */
#include "ofxBulletSphere.h"

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofxBulletConversions.h"

ofxBulletSphere::ofxBulletSphere() : type(2) {}

ofxBulletSphere::~ofxBulletSphere() { remove(); }

void ofxBulletSphere::create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float radius) {
	btTransform transform(btQuaternion::getIdentity(), ofxBulletToBt(location));
	create(world, transform, mass, radius);
}

void ofxBulletSphere::create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float radius) {
	// Re-creating first frees the previous body, shape and user data.
	if (shape) remove();
	ofxBulletBaseShape::create(world, new btSphereShape(radius), transform, mass);
	createInternalUserData();
}

float ofxBulletSphere::getRadius() const { return shape ? static_cast<const btSphereShape*>(shape)->getRadius() : 0; }

void ofxBulletSphere::draw() {
	if (!checkDrawable("ofxBulletSphere")) return;
	transformGL();
	ofDrawSphere(0, 0, 0, getRadius());
	restoreTramsformGL();
}
