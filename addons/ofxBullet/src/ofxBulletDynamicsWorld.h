#pragma once
// The dynamics world the physics world builds. It only adds a lifetime that shapes and joints can
// watch: the world deletes the bodies and constraints still in it when it goes, so a wrapper that
// outlives it must not touch them again.

#include <memory>

#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"

class ofxBulletDynamicsWorld : public btDiscreteDynamicsWorld {
public:
	using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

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
	std::shared_ptr<void> life = std::make_shared<char>(0);
};
