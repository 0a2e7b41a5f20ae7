#pragma once

// The test clock, a seeded random source, a physics world and an empty terrain for dogs.

#include <cstdint>
#include <memory>

#include "AppPhysicsWorld.h"
#include "TerrainManager.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

class DogWorld {
public:
	DogWorld() {
		ofSetElapsedTimeSource([this] { return micros; });
		ofSeedRandom(1616);
		world = AppPhysicsWorld::create();
		TerrainManager& terrain = TerrainManager::__instance;
		terrain.exit();
		terrain.tiles.clear();
	}
	~DogWorld() {
		TerrainManager::__instance.tiles.clear();
		ofSetElapsedTimeSource({});
	}
	void setSeconds(double s) { micros = static_cast<uint64_t>(s * 1e6); }
	void advance(double s) { micros += static_cast<uint64_t>(s * 1e6); }

	uint64_t micros = 100'000'000;
	std::shared_ptr<ofxBulletWorldRigid> world;
};
