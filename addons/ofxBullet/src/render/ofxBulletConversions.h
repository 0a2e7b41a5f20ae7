#pragma once
// Conversions between Bullet's types and the toolkit's.

#include "LinearMath/btTransform.h"
#include "LinearMath/btVector3.h"
#include "ofColor.h"
#include "ofMatrix4x4.h"
#include "ofQuaternion.h"
#include "ofVec3f.h"

ofVec3f ofxBulletToOf(const btVector3& v);
btVector3 ofxBulletToBt(const ofVec3f& v);
ofQuaternion ofxBulletToOf(const btQuaternion& q);

// The 4x4 matrix of a transform in OpenGL's layout, which is also the toolkit's row-vector layout.
ofMatrix4x4 ofxBulletToOfMatrix(const btTransform& t);

// A Bullet colour (components 0..1) as 0..255 ints, truncated: 0.999 gives 254.
ofColor ofxBulletToOfColor(const btVector3& color, btScalar alpha = 1);

// The centre and full size of the box between two corners.
ofVec3f ofxBulletBoxCenter(const btVector3& bbMin, const btVector3& bbMax);
ofVec3f ofxBulletBoxSize(const btVector3& bbMin, const btVector3& bbMax);

// The far end of the line a contact point is drawn with: the point moved along the normal by the distance.
ofVec3f ofxBulletContactLineEnd(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance);
