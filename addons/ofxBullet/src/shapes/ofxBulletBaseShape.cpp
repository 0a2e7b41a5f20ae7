#include "ofxBulletBaseShape.h"

#include <cmath>
#include <vector>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofxBulletConversions.h"
#include "ofxBulletJoint.h"

namespace {
const btScalar kRestitution = 0.4f;
const btScalar kFriction = 0.75f;
const btScalar kLinearDamping = 0.25f;

// The wrapper a body belongs to, for lines about it.
const char* wrapperName(const btCollisionShape* shape) {
	switch (shape ? shape->getShapeType() : INVALID_SHAPE_PROXYTYPE) {
		case SPHERE_SHAPE_PROXYTYPE:
			return "ofxBulletSphere";
		case BOX_SHAPE_PROXYTYPE:
			return "ofxBulletBox";
		case CAPSULE_SHAPE_PROXYTYPE:
			return "ofxBulletCapsule";
		case TRIANGLE_MESH_SHAPE_PROXYTYPE:
			return "ofxBulletTriMeshShape";
		default:
			return "ofxBulletBaseShape";
	}
}
} // namespace

ofxBulletBaseShape::ofxBulletBaseShape() = default;

ofxBulletBaseShape::~ofxBulletBaseShape() { remove(); }

void ofxBulletBaseShape::create(btDiscreteDynamicsWorld* aWorld, btCollisionShape* aShape, btTransform& transform,
                                float aMass) {
	// Kept even when nothing else is built, so that the wrapper still frees it.
	shape = aShape;
	if (!aWorld) {
		ofLogError() << "ofxBulletBaseShape :: create : the world is not set, not creating!";
		return;
	}
	mass = aMass;
	world = aWorld;
	worldWatch = ofxBulletDynamicsWorld::Watch(aWorld);
	bCreated = true;

	auto* motionState = new btDefaultMotionState(transform);
	btVector3 inertia(0, 0, 0);
	aShape->calculateLocalInertia(aMass, inertia);
	btRigidBody::btRigidBodyConstructionInfo info(aMass, motionState, aShape, inertia);
	body = new btRigidBody(info);
	body->setRestitution(kRestitution);
	body->setFriction(kFriction);
	body->setDamping(kLinearDamping, body->getAngularDamping());
}

void ofxBulletBaseShape::add() {
	if (!bCreated || !body) return; // callers add only created shapes
	if (bAdded) return;             // a second entry in the world would outlive the body
	// A body the world has no room for stays out of it, and is freed by the wrapper alone.
	if (!ofxBulletDynamicsWorld::admits(world, [this] {
		    ofLogWarning() << wrapperName(shape) << " :: add : the world has no room for another body ("
		                   << ofxBulletDynamicsWorld::room(world) << " in it), not adding!";
	    })) {
		return;
	}
	world->addRigidBody(body);
	bAdded = body->getBroadphaseHandle() != nullptr;
}

void ofxBulletBaseShape::remove() {
	// The body leaves the world before its shape goes: the world still reaches the shape through it.
	removeRigidBody();
	releaseUserData();
	removeShape();
}

void ofxBulletBaseShape::removeShape() {
	if (bOwnsShape) {
		delete shape;
	}
	shape = nullptr;
}

void ofxBulletBaseShape::removeRigidBody() {
	if (body) {
		if (bAdded && worldWatch.gone()) {
			// The world deleted the body and its motion state when it went.
		} else {
			if (bAdded && world) {
				detachConstraints();
				world->removeRigidBody(body);
			}
			delete body->getMotionState();
			delete body;
		}
		body = nullptr;
	}
	bAdded = false;
	bCreated = false;
}

void ofxBulletBaseShape::detachConstraints() {
	// A constraint must not outlive its body in the world: joints pinning this body go first.
	std::vector<btTypedConstraint*> attached;
	for (int i = 0; i < body->getNumConstraintRefs(); ++i) {
		attached.push_back(body->getConstraintRef(i));
	}
	for (btTypedConstraint* constraint : attached) {
		if (auto* joint = ofxBulletJoint::ownerOf(constraint)) {
			joint->detach();
		} else {
			world->removeConstraint(constraint);
		}
	}
}

void ofxBulletBaseShape::releaseUserData() {
	// A caller's pointer is the caller's; only our own marker is freed.
	marker.reset();
	userData = nullptr;
}

void* ofxBulletBaseShape::getData() const { return body ? body->getUserPointer() : userData; }

void ofxBulletBaseShape::setData(void* data) {
	marker.reset();
	bOwnsUserData = false;
	userData = data;
	if (body) body->setUserPointer(data);
}

void ofxBulletBaseShape::createInternalUserData() {
	if (!body) return;
	if (!userData) {
		marker.reset(new char(0));
		userData = marker.get();
		bOwnsUserData = true;
	}
	body->setUserPointer(userData);
}

btRigidBody* ofxBulletBaseShape::getRigidBody() { return body; }

ofVec3f ofxBulletBaseShape::getPosition() const {
	if (!body) return ofVec3f();
	btTransform t;
	body->getMotionState()->getWorldTransform(t);
	return ofxBulletToOf(t.getOrigin());
}

ofVec3f ofxBulletBaseShape::getRotationAxis() const {
	if (!body) return ofVec3f(1, 0, 0);
	const btQuaternion q = body->getWorldTransform().getRotation();
	const btScalar s2 = 1 - q.w() * q.w();
	if (s2 < 1.1920929e-06f) return ofVec3f(1, 0, 0);
	const btScalar s = std::sqrt(s2);
	return ofVec3f(q.x() / s, q.y() / s, q.z() / s);
}

float ofxBulletBaseShape::getRotationAngle() const {
	if (!body) return 0;
	const btScalar w = body->getWorldTransform().getRotation().w();
	return 2 * std::acos(btClamped(w, btScalar(-1), btScalar(1)));
}

void ofxBulletBaseShape::setActivationState(int state) {
	if (!bCreated || !body) {
		ofLogWarning() << "ofxBulletBaseShape :: must call create() first";
		return;
	}
	body->setActivationState(state);
}

void ofxBulletBaseShape::setDamping(float linear, float angular) {
	if (body) body->setDamping(linear, angular);
}

void ofxBulletBaseShape::enableKinematic() {
	if (body) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
}

void ofxBulletBaseShape::applyCentralForce(const ofVec3f& force) {
	if (body) body->applyCentralForce(ofxBulletToBt(force));
}

void ofxBulletBaseShape::draw() {}

void ofxBulletBaseShape::transformGL() {
	ofPushMatrix();
	if (!body) return;
	btTransform t;
	body->getMotionState()->getWorldTransform(t);
	ofMultMatrix(ofxBulletToOfMatrix(t));
}

void ofxBulletBaseShape::restoreTramsformGL() { ofPopMatrix(); }

bool ofxBulletBaseShape::checkDrawable(const char* className) const {
	if (bCreated && body) return true;
	ofLogWarning() << className << " :: draw : must call create() first and add() after";
	return false;
}
