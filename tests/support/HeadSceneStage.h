#pragma once
// What the head-scene tests and benchmark set up before they make the scene: the program's world,
// the camera rig at its defaults at the origin (no terrain to ride), and a detector of three
// bands, indexed 0 to 2, that the scene reads its band beats from.

#include <memory>

#include "AppPhysicsWorld.h"
#include "BeatDetection.h"
#include "BinRect.h"
#include "CameraManager.h"

struct HeadSceneStage {
	HeadSceneStage() {
		CameraManager& rig = CameraManager::__instance;
		rig.defaults();
		rig.bTerrainFollow = false;
		rig.cam.setPosition(0, 0, 0);
		for (int i = 0; i < 3; ++i) {
			auto band = std::make_shared<BinRect>();
			band->index = i;
			detector.bins.push_back(band);
		}
	}

	std::shared_ptr<ofxBulletWorldRigid> world = AppPhysicsWorld::create();
	BeatDetection detector;
};
