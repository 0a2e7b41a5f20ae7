/*
 * Converts between Bullet and openFrameworks vectors, quaternions, matrices and colours component
 * by component, and derives the box and contact-line points the debug drawer needs.
 */
#include "ofxBulletConversions.h"

ofVec3f ofxBulletToOf(const btVector3& v) { return ofVec3f(v.x(), v.y(), v.z()); }

btVector3 ofxBulletToBt(const ofVec3f& v) { return btVector3(v.x, v.y, v.z); }

ofQuaternion ofxBulletToOf(const btQuaternion& q) { return ofQuaternion(q.x(), q.y(), q.z(), q.w()); }

ofMatrix4x4 ofxBulletToOfMatrix(const btTransform& t) {
	btScalar m[16];
	// The sixteen values pass through in the order Bullet writes them, with the translation in
	// m[12], m[13], m[14].
	t.getOpenGLMatrix(m);
	return ofMatrix4x4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
	                   m[15]);
}

ofColor ofxBulletToOfColor(const btVector3& color, btScalar alpha) {
	// Each component is scaled from 0..1 to 0..255 and truncated, e.g. 0.5 gives 127; nothing is
	// clamped here.
	return ofColor(static_cast<int>(color.x() * 255), static_cast<int>(color.y() * 255),
	               static_cast<int>(color.z() * 255), static_cast<int>(alpha * 255));
}

ofVec3f ofxBulletBoxCenter(const btVector3& bbMin, const btVector3& bbMax) {
	return ofxBulletToOf((bbMin + bbMax) * btScalar(0.5));
}

ofVec3f ofxBulletBoxSize(const btVector3& bbMin, const btVector3& bbMax) { return ofxBulletToOf(bbMax - bbMin); }

ofVec3f ofxBulletContactLineEnd(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance) {
	// A negative distance puts the end behind pointOnB along the normal.
	return ofxBulletToOf(pointOnB + normalOnB * distance);
}
