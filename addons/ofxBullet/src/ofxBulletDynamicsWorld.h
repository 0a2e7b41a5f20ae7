#pragma once
// The dynamics world the physics world builds. It adds a lifetime that shapes and joints can
// watch: the world deletes the bodies and constraints still in it when it goes, so a wrapper that
// outlives it must not touch them again. And it refuses a body its broadphase has no room for: an
// axis sweep holds a fixed number of objects and writes past its end when given one more.

#include <functional>
#include <memory>

#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"

class ofxBulletDynamicsWorld : public btDiscreteDynamicsWorld {
public:
	using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

	// Whether the world's broadphase can take one more object; broadphases without a fixed
	// number of objects always can.
	static bool hasRoom(const btCollisionWorld* world);
	// How many objects the world's broadphase holds at most (0 when it has no fixed number).
	static int room(const btCollisionWorld* world);
	// hasRoom, and when there is none, sayFull prints the full-world line: once each time a world
	// of this class fills (at the first refusal since it last had room), every time in other
	// worlds, which keep no such state.
	static bool admits(btCollisionWorld* world, const std::function<void()>& sayFull);

	// A body or object the broadphase has no room for stays out of the world; the full-world line
	// as admits says.
	void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
	                        int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
	void addRigidBody(btRigidBody* body) override;
	void addRigidBody(btRigidBody* body, int group, int mask) override;

	// Tells whether the world a wrapper was created in still exists. Worlds built elsewhere are
	// not watched and count as existing.
	class Watch {
	public:
		Watch() = default;
		explicit Watch(btDynamicsWorld* world);
		bool gone() const { return watched && life.expired(); }

	private:
		std::weak_ptr<void> life;
		bool watched = false;
	};

private:
	bool refuses(const btCollisionObject* object, const char* method);

	std::shared_ptr<void> life = std::make_shared<char>(0);
	// The full-world line has been printed since the world last had room.
	bool fullSaid = false;
};
