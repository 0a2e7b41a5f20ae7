#include "ofxBulletJoint.h"

#include "ofConsoleLine.h"

#include <iostream>

#include "ofLog.h"
#include "ofxBulletBaseShape.h"
#include "ofxBulletConversions.h"

namespace {
// Marks the constraints that belong to a joint, so that a body leaving the world can tell its joint.
const int kJointConstraintType = 0x4a6f696e;
} // namespace

ofxBulletJoint::ofxBulletJoint() = default;

ofxBulletJoint::~ofxBulletJoint() {
	ofConsoleLine() << "ofxBulletJoint :: remove : ";
	if (!constraint) return;
	if (bAdded && worldWatch.gone()) {
		// The world deleted the constraint when it went.
		return;
	}
	detach();
	delete constraint;
}

void ofxBulletJoint::create(btDiscreteDynamicsWorld* aWorld, ofxBulletBaseShape* shape, ofVec3f aPivot) {
	world = aWorld;
	shape->setActivationState(DISABLE_DEACTIVATION);
	btRigidBody* body = shape->getRigidBody();
	if (!body) return;
	if (constraint) {
		detach();
		delete constraint;
	}
	worldWatch = ofxBulletDynamicsWorld::Watch(aWorld);

	btTransform frameInB;
	frameInB.setIdentity();
	frameInB.setOrigin(body->getWorldTransform().inverse() * ofxBulletToBt(aPivot));
	constraint = new btGeneric6DofConstraint(*body, frameInB, false);
	constraint->setUserConstraintType(kJointConstraintType);
	constraint->setUserConstraintPtr(this);
	_setDefaults();
	pivot = aPivot;
	bCreated = true;
}

void ofxBulletJoint::add() {
	if (!bCreated || !world) return; // callers add only created joints
	if (bAdded) return;
	// A constraint on a body the world left out would reach a body it does not step, and outlive it.
	if (!constraint->getRigidBodyB().getBroadphaseHandle()) {
		ofLogError() << "ofxBulletJoint :: add : its body is not in the world, not adding!";
		return;
	}
	world->addConstraint(constraint, true);
	bAdded = true;
}

void ofxBulletJoint::updatePivotPos(ofVec3f pos, float) {
	if (!bCreated) {
		ofLogError() << "ofxBulletJoint :: updatePivotPos : must call create() first";
		return;
	}
	constraint->getFrameOffsetA().setOrigin(ofxBulletToBt(pos));
	pivot = pos;
}

void ofxBulletJoint::_setDefaults() {
	for (int axis = 0; axis < 6; ++axis) constraint->setParam(BT_CONSTRAINT_STOP_CFM, 0.8f, axis);
	for (int axis = 0; axis < 6; ++axis) constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.1f, axis);
}

void ofxBulletJoint::detach() {
	if (bAdded && world && !worldWatch.gone()) {
		world->removeConstraint(constraint);
	}
	bAdded = false;
}

ofxBulletJoint* ofxBulletJoint::ownerOf(btTypedConstraint* c) {
	if (!c || c->getUserConstraintType() != kJointConstraintType) return nullptr;
	return static_cast<ofxBulletJoint*>(c->getUserConstraintPtr());
}
