/*
 * Wraps each pose of a loaded document in a shared ofxFBXPose holding its pointer, name and index;
 * populate only appends.
 */
#include "ofxFBXPose.h"

void ofxFBXPose::setup(const fbx::Pose* pose, int i) {
	fbxPose = pose;
	if (pose) name = pose->name;
	index = i;
}

void ofxFBXPose::populate(const fbx::Scene* scene, std::vector<std::shared_ptr<ofxFBXPose>>& out) {
	if (!scene) return;
	const std::vector<fbx::Pose*>& poses = scene->poses();
	for (size_t i = 0; i < poses.size(); ++i) {
		out.push_back(std::make_shared<ofxFBXPose>());
		out.back()->setup(poses[i], static_cast<int>(i));
	}
}
