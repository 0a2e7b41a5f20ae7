#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/Node.h"
#include "fbx/Pose.h"
#include "fbx/Time.h"
#include "ofxFBXBone.h"
#include "ofxFBXNode.h"

// The bones below one skeleton root: the scene's source bones by name and this skeleton's own
// copies by value (a copy keeps its source bone's parent). Both maps have the same keys and are
// walked side by side in key order.
class ofxFBXSkeleton : public ofxFBXNode {
public:
	void setup(const fbx::Node* root) { ofxFBXNode::setup(root); }
	// A taken name gets the bone count appended, again until the name is free.
	void addBone(std::string name, ofxFBXBone* bone);
	ofxFBXBone* getBone(const std::string& name);
	ofxFBXBone* getSourceBone(const std::string& name);

	// Source bones evaluated at a time, then their local transforms into the copies.
	void update(fbx::Time time, const fbx::Pose* pose);
	void updateWithAnimation(fbx::Time time, const fbx::Pose* pose);
	// Copies posed from a snapshot; the source bones are left alone.
	void updateFromCachedSkeleton(const std::shared_ptr<ofxFBXSkeleton>& cached);
	// Copies' global orientation and position into the source bones, then their FBX matrices.
	void lateUpdate();
	// Copies' local transforms into the source bones, then their FBX matrices.
	void lateUpdateWithAnimation();
	void updateBoneProperties();

	void enableAnimation();
	void disableAnimation();
	using ofxFBXNode::draw;
	void draw(float axisLength);
	void reconstructNodeParenting() {}
	std::string toString() const;

	int getNumBones() const { return numBones; }

	// Builds the source bones (depth first from root) and one skeleton per skeleton root.
	static void construct(const fbx::Node* root, std::vector<std::shared_ptr<ofxFBXBone>>& bones,
	                      std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons);
	// out becomes fresh deep copies of the scene's skeletons.
	static void populate(const std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons,
	                     std::vector<std::shared_ptr<ofxFBXSkeleton>>& out);

	std::map<std::string, ofxFBXBone*> sourceBones;
	std::map<std::string, ofxFBXBone> bones;
	int numBones = 0;

private:
	void updateFbxTransforms();
	// Both maps hold the same keys, so they are walked side by side; names without a source
	// bone are passed over.
	template <class F>
	void forEachBone(F&& f) {
		auto s = sourceBones.begin();
		for (auto c = bones.begin(); s != sourceBones.end() && c != bones.end(); ++s, ++c)
			if (s->second) f(*s->second, c->second);
	}
};
