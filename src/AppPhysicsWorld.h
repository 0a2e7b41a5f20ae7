#pragma once
// The program's one physics world, as the application makes it at start-up. Tests and benchmarks
// take it from here too, so they run the world the program runs.

#include <memory>

#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"

class AppPhysicsWorld {
public:
	// The pull every body in the scenes falls with.
	static const ofVec3f gravity;

	// Set up, collision and pick events off, the camera rig's camera (for picking rays), gravity.
	// room: the objects the world holds (tests fill a small world quickly).
	static std::shared_ptr<ofxBulletWorldRigid> create(unsigned short room = ofxBulletWorldRigid::kRoom);
};
