#pragma once
// Pins one rigid body to a point in the world; the body turns freely about that point and follows
// the pivot when it moves.

#include "btBulletDynamicsCommon.h"
#include "ofVec3f.h"
#include "ofxBulletDynamicsWorld.h"

class ofxBulletBaseShape;

class ofxBulletJoint {
public:
	ofxBulletJoint();
	~ofxBulletJoint();
	ofxBulletJoint(const ofxBulletJoint&) = delete;
	ofxBulletJoint& operator=(const ofxBulletJoint&) = delete;

	// Pins the shape's body at pivot; does not add the constraint.
	void create(btDiscreteDynamicsWorld* world, ofxBulletBaseShape* shape, ofVec3f pivot);
	void add();
	// length is not used.
	void updatePivotPos(ofVec3f pos, float length);
	void _setDefaults();

	// Takes the constraint out of the world; the pinned body calls it when it leaves the world.
	void detach();
	// The joint that owns a constraint, or null for any other constraint.
	static ofxBulletJoint* ownerOf(btTypedConstraint* constraint);

	btDiscreteDynamicsWorld* world = nullptr;
	btGeneric6DofConstraint* constraint = nullptr;
	ofVec3f pivot;
	bool bCreated = false;
	bool bAdded = false;

private:
	ofxBulletDynamicsWorld::Watch worldWatch;
};
