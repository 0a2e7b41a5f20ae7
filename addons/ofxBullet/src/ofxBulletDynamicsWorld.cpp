#include "ofxBulletDynamicsWorld.h"

#include "BulletCollision/BroadphaseCollision/btAxisSweep3.h"
#include "ofLog.h"

namespace {

// The axis sweep keeps its size to itself; a pointer to the member, taken through a derived
// class, reads it without touching the object.
template <typename Index>
struct SweepSize : btAxisSweep3Internal<Index> {
	static int of(const btAxisSweep3Internal<Index>& sweep) { return int(sweep.*(&SweepSize::m_maxHandles)); }
};

// Objects a sweep holds at most (handle 0 is its sentinel) and holds now; -1 when not a sweep.
template <typename Index>
bool sweepCounts(const btBroadphaseInterface* broadphase, int& most, int& now) {
	const auto* sweep = dynamic_cast<const btAxisSweep3Internal<Index>*>(broadphase);
	if (!sweep) return false;
	most = SweepSize<Index>::of(*sweep) - 1;
	now = int(sweep->getNumHandles());
	return true;
}

bool counts(const btCollisionWorld* world, int& most, int& now) {
	if (!world) return false;
	const btBroadphaseInterface* broadphase = world->getBroadphase();
	return sweepCounts<unsigned short>(broadphase, most, now) || sweepCounts<unsigned int>(broadphase, most, now);
}

} // namespace

bool ofxBulletDynamicsWorld::hasRoom(const btCollisionWorld* world) {
	int most = 0, now = 0;
	return !counts(world, most, now) || now < most;
}

int ofxBulletDynamicsWorld::room(const btCollisionWorld* world) {
	int most = 0, now = 0;
	return counts(world, most, now) ? most : 0;
}

bool ofxBulletDynamicsWorld::admits(btCollisionWorld* world, const std::function<void()>& sayFull) {
	auto* ours = dynamic_cast<ofxBulletDynamicsWorld*>(world);
	if (hasRoom(world)) {
		if (ours) ours->fullSaid = false;
		return true;
	}
	// A word or a burst that does not fit is refused body by body, frame after frame: one line
	// tells the world is full.
	if (!ours || !ours->fullSaid) sayFull();
	if (ours) ours->fullSaid = true;
	return false;
}

bool ofxBulletDynamicsWorld::refuses(const btCollisionObject* object, const char* method) {
	return !admits(this, [&] {
		const btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
		ofLogWarning() << "ofxBulletWorldRigid :: " << method << " : no room for another "
		               << (shape ? shape->getName() : "object") << " (" << room(this)
		               << " objects in the world), not adding it!";
	});
}

void ofxBulletDynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
	if (refuses(object, "addCollisionObject")) return;
	btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void ofxBulletDynamicsWorld::addRigidBody(btRigidBody* body) {
	if (refuses(body, "addRigidBody")) return;
	btDiscreteDynamicsWorld::addRigidBody(body);
}

void ofxBulletDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
	if (refuses(body, "addRigidBody")) return;
	btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

ofxBulletDynamicsWorld::Watch::Watch(btDynamicsWorld* world) {
	if (auto* ours = dynamic_cast<ofxBulletDynamicsWorld*>(world)) {
		life = ours->life;
		watched = true;
	}
}
