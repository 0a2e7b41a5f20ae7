/*
 * Builds a shared rigid-body world for the given room, with collision and picking events off, the
 * camera manager's camera and the fixed gravity.
 */
#include "AppPhysicsWorld.h"

#include "CameraManager.h"

const ofVec3f AppPhysicsWorld::gravity(0, -29.8f, 0);

std::shared_ptr<ofxBulletWorldRigid> AppPhysicsWorld::create(unsigned short room) {
	auto world = std::make_shared<ofxBulletWorldRigid>();
	world->setup(room);
	world->disableCollisionEvents();
	world->disableMousePickingEvents();
	world->setCamera(CameraManager::__instance.getCamera());
	world->setGravity(gravity);
	return world;
}
