#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fbx/Pose.h"
#include "fbx/Scene.h"

// One pose of the file (bind or rest pose), by its index in the file.
class ofxFBXPose {
public:
	void setup(const fbx::Pose* pose, int index);
	// Appends one pose per pose of the document.
	static void populate(const fbx::Scene* scene, std::vector<std::shared_ptr<ofxFBXPose>>& out);

	std::string name = "default";
	int index = 0;
	const fbx::Pose* fbxPose = nullptr;
};
