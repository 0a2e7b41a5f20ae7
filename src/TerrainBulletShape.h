#pragma once

#include <memory>

#include "ofxBulletTriMeshShape.h"

// One physics chunk of the terrain: a kinematic triangle mesh over several rows. Dropping the
// last reference takes its body out of the world.
class TerrainBulletShape {
public:
	// frontZ right after the chunk's rows were made; the chunk goes once that falls far behind.
	float z = 0;
	bool bRemove = false;
	std::shared_ptr<ofxBulletTriMeshShape> shape;
};
