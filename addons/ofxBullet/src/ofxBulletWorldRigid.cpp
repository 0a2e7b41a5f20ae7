/*
 * Owns the Bullet pipeline of one rigid-body world. setup builds broadphase, collision
 * configuration, dispatcher, solver and an ofxBulletDynamicsWorld. destroy deletes every
 * constraint, body and motion state still in the world, then the parts. update steps in fixed 1/60
 * s steps and, with collision events on, reports contact manifolds through collisionEvent. Mouse
 * listeners drive picking: a press ray-tests from the camera and, while grabbing, locks a dynamic
 * body to a constraint. A drag moves the constraint's anchor along the new mouse ray at the picked
 * distance, and a release removes it.
 */
#include "ofxBulletWorldRigid.h"

#include "ofConsoleLine.h"

#include <iostream>

#include "GLDebugDrawer.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofxBulletConversions.h"
#include "ofxBulletDynamicsWorld.h"

namespace {

const char* const kNoWorld = "The world is not set, trying calling the init function first.";
// Bullet splits each update's timeStep into steps of this size, at most maxSubSteps, e.g. 0.04 s
// runs two steps and carries the remainder over to the next update.
const btScalar kFixedTimeStep = btScalar(1) / 60;
// Screen rays end this far from the eye, so bodies beyond it are never picked.
const float kRayLength = 1000;
const int kDebugMode = btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawNormals;

// Linear search; releasePick uses it to learn whether the pick constraint is still in the world.
bool hasConstraint(btDiscreteDynamicsWorld* world, btTypedConstraint* constraint) {
	for (int i = 0; i < world->getNumConstraints(); ++i) {
		if (world->getConstraint(i) == constraint) return true;
	}
	return false;
}

} // namespace

ofxBulletWorldRigid::ofxBulletWorldRigid() {
	// Registered to run after the app's own mouse handlers, and removed with the same order in the
	// destructor.
	ofAddListener(ofEvents().mouseDragged, this, &ofxBulletWorldRigid::mouseDragged, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(ofEvents().mouseMoved, this, &ofxBulletWorldRigid::mouseMoved, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(ofEvents().mousePressed, this, &ofxBulletWorldRigid::mousePressed, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(ofEvents().mouseReleased, this, &ofxBulletWorldRigid::mouseReleased, OF_EVENT_ORDER_AFTER_APP);
}

ofxBulletWorldRigid::~ofxBulletWorldRigid() {
	destroy();
	// The listeners point at this object; a world dropped while the loop runs must not be called.
	ofRemoveListener(ofEvents().mouseDragged, this, &ofxBulletWorldRigid::mouseDragged, OF_EVENT_ORDER_AFTER_APP);
	ofRemoveListener(ofEvents().mouseMoved, this, &ofxBulletWorldRigid::mouseMoved, OF_EVENT_ORDER_AFTER_APP);
	ofRemoveListener(ofEvents().mousePressed, this, &ofxBulletWorldRigid::mousePressed, OF_EVENT_ORDER_AFTER_APP);
	ofRemoveListener(ofEvents().mouseReleased, this, &ofxBulletWorldRigid::mouseReleased, OF_EVENT_ORDER_AFTER_APP);
}

// Each part is made only while its pointer is null, so a second call keeps the existing world, and
// its room has no effect once the broadphase exists; gravity is reset each time.
void ofxBulletWorldRigid::setup(unsigned short room) {
	if (!broadphase) {
		// The sweep covers -1000..1000 on each axis and holds room objects; ofxBulletDynamicsWorld
		// refuses any body beyond that count.
		broadphase =
		        new btAxisSweep3(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), room, nullptr, false);
	}
	if (!collisionConfig) {
		collisionConfig = new btDefaultCollisionConfiguration(btDefaultCollisionConstructionInfo());
	}
	if (!dispatcher) {
		dispatcher = new btCollisionDispatcher(collisionConfig);
	}
	if (!solver) {
		solver = new btSequentialImpulseConstraintSolver();
	}
	if (!world) {
		world = new ofxBulletDynamicsWorld(dispatcher, broadphase, solver, collisionConfig);
	}
	if (!world) {
		ofLogWarning() << kNoWorld;
		return;
	}
	world->setGravity(btVector3(0, 9.8f, 0));
}

void ofxBulletWorldRigid::setGravity(ofVec3f gravity) {
	if (!world) {
		ofLogWarning() << kNoWorld;
		return;
	}
	world->setGravity(ofxBulletToBt(gravity));
}

void ofxBulletWorldRigid::update(float timeStep, int maxSubSteps) {
	if (!world) {
		ofLogWarning() << kNoWorld;
		return;
	}
	world->stepSimulation(timeStep, maxSubSteps, kFixedTimeStep);
	// Detection runs again after stepping so the manifolds match the positions the step left
	// before checkCollisions reads them.
	if (bCollisionEvents) {
		world->performDiscreteCollisionDetection();
		checkCollisions();
	}
}

void ofxBulletWorldRigid::setCamera(ofCamera* cam) { camera = cam; }

void ofxBulletWorldRigid::disableCollisionEvents() { bCollisionEvents = false; }

void ofxBulletWorldRigid::disableMousePickingEvents() { bMousePickEvents = false; }

ofVec3f ofxBulletWorldRigid::screenRayEnd(float x, float y) const {
	// camera must be set; both callers check it first.
	const ofVec3f eye = camera->getPosition();
	ofVec3f dir = camera->screenToWorld(ofVec3f(x, y, 0), ofGetCurrentViewport()) - eye;
	// A zero-length direction stays zero, which puts the ray end on the eye.
	if (dir.length() > 0) dir.normalize();
	return eye + dir * kRayLength;
}

ofxBulletRaycastResult ofxBulletWorldRigid::raycastTest(float x, float y, short mask) {
	if (!camera) {
		ofLogError() << "ofxBulletWorldRigid :: raycastTest : must set the camera first!!";
		return ofxBulletRaycastResult();
	}
	return raycastTest(camera->getPosition(), screenRayEnd(x, y), mask);
}

ofxBulletRaycastResult ofxBulletWorldRigid::raycastTest(ofVec3f from, ofVec3f to, short mask) {
	// Counted before the world check, so calls on an unset world count too.
	++rayTestCount;
	ofxBulletRaycastResult result;
	if (!world) return result;
	const btVector3 btFrom = ofxBulletToBt(from);
	const btVector3 btTo = ofxBulletToBt(to);
	btCollisionWorld::ClosestRayResultCallback callback(btFrom, btTo);
	// The ray is in the default group; a hit needs the object's group to be in mask and the
	// object's own mask to include the default group.
	callback.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
	callback.m_collisionFilterMask = mask;
	world->rayTest(btFrom, btTo, callback);
	if (!callback.hasHit()) return result;
	const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
	// A closest hit on a collision object that is not a rigid body reports as no hit.
	if (!body) return result;

	result.hit = true;
	result.body = const_cast<btRigidBody*>(body);
	result.userData = body->getUserPointer();
	result.rayEnd = to;
	result.hitPointWorld = ofxBulletToOf(callback.m_hitPointWorld);
	// The local hit point is where checkMousePicking anchors the drag constraint on the body.
	result.hitPointLocal = ofxBulletToOf(body->getWorldTransform().inverse() * callback.m_hitPointWorld);
	return result;
}

void ofxBulletWorldRigid::drawDebug() {
	if (!world) return;
	// The drawer is made on the first draw and kept until destroy; the world holds only a raw
	// pointer to it, so destroy deletes the world before resetting it.
	if (!bDebugDrawerSet) {
		debugDrawer.reset(new GLDebugDrawer());
		world->setDebugDrawer(debugDrawer.get());
		debugDrawer->setDebugMode(kDebugMode);
		bDebugDrawerSet = true;
	}
	world->debugDrawWorld();
}

void ofxBulletWorldRigid::checkCollisions() {
	if (!world || !dispatcher) return;
	const int numManifolds = dispatcher->getNumManifolds();
	for (int i = 0; i < numManifolds; ++i) {
		btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
		const btCollisionObject* objA = manifold->getBody0();
		const btCollisionObject* objB = manifold->getBody1();

		ofxBulletCollisionData data;
		data.contactCount = manifold->getNumContacts();
		data.userDataA = objA->getUserPointer();
		data.bodyA = const_cast<btRigidBody*>(btRigidBody::upcast(objA));
		data.userDataB = objB->getUserPointer();
		data.bodyB = const_cast<btRigidBody*>(btRigidBody::upcast(objB));
		for (int j = 0; j < data.contactCount; ++j) {
			const btManifoldPoint& pt = manifold->getContactPoint(j);
			// Negative distance means the two points overlap.
			if (pt.getDistance() < 0) {
				data.pointsOnA.push_back(ofxBulletToOf(pt.getPositionWorldOnA()));
				data.pointsOnB.push_back(ofxBulletToOf(pt.getPositionWorldOnB()));
				data.normalsOnB.push_back(ofxBulletToOf(pt.m_normalWorldOnB));
			}
		}
		// A manifold with no contact points sends no event.
		if (data.contactCount > 0) {
			// data lives on the stack, so a listener must copy the point lists it wants to keep.
			ofNotifyEvent(collisionEvent, data, this);
		}
	}
}

void ofxBulletWorldRigid::checkMousePicking(float x, float y) {
	const ofxBulletRaycastResult result = raycastTest(x, y, pickFilterMask);
	if (!result.hit) return;
	ofxBulletMousePickEvent pick(result);

	// Only while bGrabbing, with no pick held, and on a dynamic body; otherwise the pick event
	// still fires without a constraint.
	if (bGrabbing && !pickConstraint && !result.body->isStaticOrKinematicObject()) {
		pickedBody = result.body;
		pickedBody->setActivationState(DISABLE_DEACTIVATION);

		btTransform frameInB;
		frameInB.setIdentity();
		frameInB.setOrigin(ofxBulletToBt(result.hitPointLocal));
		pickConstraint = new btGeneric6DofConstraint(*pickedBody, frameInB, false);
		// All six limits are zero, so the hit point is held at frame A's origin and the body
		// cannot turn relative to that frame.
		pickConstraint->setLinearLowerLimit(btVector3(0, 0, 0));
		pickConstraint->setLinearUpperLimit(btVector3(0, 0, 0));
		pickConstraint->setAngularLowerLimit(btVector3(0, 0, 0));
		pickConstraint->setAngularUpperLimit(btVector3(0, 0, 0));
		world->addConstraint(pickConstraint, false);
		for (int axis = 0; axis < 6; ++axis) pickConstraint->setParam(BT_CONSTRAINT_STOP_CFM, 0.8f, axis);
		for (int axis = 0; axis < 6; ++axis) pickConstraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.1f, axis);
		// Fixed at the press: dragging keeps the held point at this distance from the eye.
		pickDistance = camera->getPosition().distance(result.hitPointWorld);
	}
	ofNotifyEvent(mousePickEvent, pick, this);
}

void ofxBulletWorldRigid::mouseMoved(ofMouseEventArgs&) {}

void ofxBulletWorldRigid::mousePressed(ofMouseEventArgs& e) {
	if (bMousePickEvents) checkMousePicking(e.x, e.y);
}

void ofxBulletWorldRigid::mouseDragged(ofMouseEventArgs& e) {
	if (!pickConstraint || !camera) return;
	const ofVec3f eye = camera->getPosition();
	const ofVec3f dir = (screenRayEnd(e.x, e.y) - eye).getNormalized();
	// e.g. with pickDistance 200 the anchor moves to the point 200 units along the ray under the
	// mouse.
	pickConstraint->getFrameOffsetA().setOrigin(ofxBulletToBt(eye + dir * pickDistance));
}

void ofxBulletWorldRigid::mouseReleased(ofMouseEventArgs&) { releasePick(); }

void ofxBulletWorldRigid::releasePick() {
	if (!world) return;
	bool bodyStillHeld = pickedBody != nullptr;
	if (pickConstraint) {
		// A picked body that left the world took the constraint out with it; the body is gone then.
		if (hasConstraint(world, pickConstraint)) {
			world->removeConstraint(pickConstraint);
		} else {
			bodyStillHeld = false;
		}
		// Deleted in both branches; once out of the world nothing else refers to it.
		delete pickConstraint;
		pickConstraint = nullptr;
	}
	if (bodyStillHeld) {
		// Replaces DISABLE_DEACTIVATION so the released body can fall and later sleep again.
		pickedBody->forceActivationState(ACTIVE_TAG);
		pickedBody->setDeactivationTime(0);
	}
	pickedBody = nullptr;
}

void ofxBulletWorldRigid::destroy() {
	ofConsoleLine() << "ofxBulletWorldRigid :: destroy : destroy() ";
	if (world) {
		// The pick constraint is removed and deleted here first, so the loop below does not delete
		// it and leave pickConstraint pointing at freed memory.
		releasePick();

		ofConsoleLine() << "ofxBulletWorldRigid :: destroy : num constraints= " << world->getNumConstraints();
		// Walking from the end, each entry removed is the last one left, so no entry is skipped.
		for (int i = world->getNumConstraints() - 1; i >= 0; --i) {
			btTypedConstraint* constraint = world->getConstraint(i);
			world->removeConstraint(constraint);
			delete constraint;
		}

		ofConsoleLine() << "ofxBulletWorldRigid :: destroy : num collision objects= "
		                << world->getNumCollisionObjects();
		for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i) {
			btCollisionObject* object = world->getCollisionObjectArray()[i];
			btRigidBody* body = btRigidBody::upcast(object);
			if (body && body->getMotionState()) {
				delete body->getMotionState();
			}
			world->removeCollisionObject(object);
			delete object;
		}
		// Deleting the world ends its lifetime, so joints watching it see it gone and do not
		// delete their constraints again.
		delete world;
	}
	world = nullptr;
	debugDrawer.reset();
	bDebugDrawerSet = false;
	// The parts go only after the world that uses them.
	delete solver;
	solver = nullptr;
	delete dispatcher;
	dispatcher = nullptr;
	delete collisionConfig;
	collisionConfig = nullptr;
	delete broadphase;
	broadphase = nullptr;
}
