#pragma once
// The rigid-body world: Bullet's pipeline, fixed-step stepping, ray tests, collision and mouse-pick
// events, dragging a picked body and the debug view.

#include <memory>

#include "btBulletDynamicsCommon.h"
#include "ofCamera.h"
#include "ofEvents.h"
#include "ofVec3f.h"
#include "ofxBulletCollisionData.h"
#include "ofxBulletMousePickEvent.h"
#include "ofxBulletRaycastResult.h"

class GLDebugDrawer;

class ofxBulletWorldRigid {
public:
	ofxBulletWorldRigid();
	~ofxBulletWorldRigid();
	ofxBulletWorldRigid(const ofxBulletWorldRigid&) = delete;
	ofxBulletWorldRigid& operator=(const ofxBulletWorldRigid&) = delete;

	// Objects the broadphase holds.
	static constexpr unsigned short kRoom = 16384;

	// room sizes a broadphase the world makes itself; tests fill a small world quickly.
	void setup(unsigned short room = kRoom);
	void setGravity(ofVec3f gravity);
	// Fixed internal steps of 1/60 s, at most maxSubSteps of them.
	void update(float timeStep, int maxSubSteps);
	void setCamera(ofCamera* cam);
	void disableCollisionEvents();
	void disableMousePickingEvents();

	// mask is the collision filter mask of the ray; -1 tests every group.
	ofxBulletRaycastResult raycastTest(float x, float y, short mask);
	ofxBulletRaycastResult raycastTest(ofVec3f from, ofVec3f to, short mask);

	void drawDebug();
	void destroy();

	void checkCollisions();
	void checkMousePicking(float x, float y);

	void mouseMoved(ofMouseEventArgs& e);
	void mousePressed(ofMouseEventArgs& e);
	void mouseDragged(ofMouseEventArgs& e);
	void mouseReleased(ofMouseEventArgs& e);

	ofEvent<ofxBulletCollisionData> collisionEvent;
	ofEvent<ofxBulletMousePickEvent> mousePickEvent;

	btAxisSweep3* broadphase = nullptr;
	btDefaultCollisionConfiguration* collisionConfig = nullptr;
	btCollisionDispatcher* dispatcher = nullptr;
	btSequentialImpulseConstraintSolver* solver = nullptr;
	btDiscreteDynamicsWorld* world = nullptr;

	// Ray tests between two points made so far; benchmarks read it per frame.
	long rayTestCount = 0;
	bool bCollisionEvents = false;
	bool bMousePickEvents = false;
	bool bGrabbing = false;
	bool bDebugDrawerSet = false;

	ofCamera* camera = nullptr;
	short pickFilterMask = -1;
	btRigidBody* pickedBody = nullptr;
	btGeneric6DofConstraint* pickConstraint = nullptr;
	float pickDistance = 0;

private:
	void releasePick();
	ofVec3f screenRayEnd(float x, float y) const;

	std::unique_ptr<GLDebugDrawer> debugDrawer;
};
