/*
 * Keeps the bones of one skeleton in two name-keyed maps: pointers to the scene's source bones,
 * and this skeleton's own copies of them. construct builds every source bone of a document,
 * parents them from the file's hierarchy and makes one skeleton per skeleton root. populate hands
 * a player copies of those skeletons; the copies share the source-bone pointers but hold their own
 * bone copies. Each frame a player calls an update, which either evaluates the source bones at a
 * time or poses the copies from a snapshot, and then a late update, which writes the copies back
 * into the source bones and refreshes their FBX matrices.
 */
#include "ofxFBXSkeleton.h"

#include "ofConsoleLine.h"

#include <functional>
#include <iostream>
#include <unordered_map>

#include "ofLog.h"
#include "ofUtils.h"
#include "ofxFBXSkinning.h"

void ofxFBXSkeleton::addBone(std::string key, ofxFBXBone* bone) {
	// An empty name adds nothing and leaves numBones unchanged.
	if (key.empty()) {
		ofLogWarning() << "ofxFBXSkeleton :: addBone : name is empty, not adding bone";
		return;
	}
	// One suffix can land on a name already taken ("Toe" + 3 when "Toe3" exists): retry until free.
	while (bones.count(key)) key += ofToString(numBones);
	// With "Toe" and "Toe3" taken and numBones at 3, a new "Toe" becomes "Toe3" and then "Toe33".
	sourceBones[key] = bone;
	// The copy is taken by value and is the bone that players read and pose.
	bones[key] = *bone;
	++numBones;
}

ofxFBXBone* ofxFBXSkeleton::getBone(const std::string& key) {
	auto it = bones.find(key);
	if (it == bones.end()) {
		ofConsoleLine() << "did not find the bone with name: " << key << " | " << ofGetElapsedTimef();
		return nullptr;
	}
	// The pointer stays valid when more bones are added, because std::map does not move its
	// elements on insertion.
	return &it->second;
}

ofxFBXBone* ofxFBXSkeleton::getSourceBone(const std::string& key) {
	// Only names that also have a copy are looked up.
	if (!bones.count(key)) return nullptr;
	auto it = sourceBones.find(key);
	return it == sourceBones.end() ? nullptr : it->second;
}

void ofxFBXSkeleton::updateBoneProperties() {
	// Flags the user sets on the copies are pushed to the source bones before those are evaluated.
	forEachBone([](ofxFBXBone& source, ofxFBXBone& copy) {
		source.bExternalControl = copy.bExternalControl;
		source.bAnimationEnabled = copy.bAnimationEnabled;
	});
}

void ofxFBXSkeleton::update(fbx::Time time, const fbx::Pose* pose) {
	updateBoneProperties();
	// This takes two passes: every source bone is evaluated before any copy takes its local
	// transform.
	forEachBone([&](ofxFBXBone& source, ofxFBXBone&) { source.update(time, pose); });
	forEachBone([](ofxFBXBone& source, ofxFBXBone& copy) { copy.copyLocalFrom(source); });
}

void ofxFBXSkeleton::updateWithAnimation(fbx::Time time, const fbx::Pose* pose) {
	updateBoneProperties();
	// This takes one pass: each bone is evaluated and copied before the next bone is.
	forEachBone([&](ofxFBXBone& source, ofxFBXBone& copy) {
		source.update(time, pose);
		copy.copyLocalFrom(source);
	});
}

void ofxFBXSkeleton::updateFromCachedSkeleton(const std::shared_ptr<ofxFBXSkeleton>& cached) {
	if (!cached) return;
	// Bones are matched by name. A name missing from the snapshot leaves that copy as it was.
	for (auto& entry : bones) {
		const ofxFBXBone* bone = cached->getBone(entry.first);
		if (!bone) {
			ofLogWarning("") << "updateFromCachedSkeleton: " << entry.first << " is null !!";
			continue;
		}
		entry.second.copyLocalFrom(*bone);
	}
}

void ofxFBXSkeleton::lateUpdate() {
	// Global values are written, so each source bone ends up where its copy is in the world,
	// whatever its own parent.
	forEachBone([](ofxFBXBone& source, ofxFBXBone& copy) {
		source.setGlobalOrientation(copy.getGlobalOrientation());
		source.setGlobalPosition(copy.getGlobalPosition());
	});
	// The FBX matrices are refreshed only after every source bone has moved.
	updateFbxTransforms();
}

void ofxFBXSkeleton::lateUpdateWithAnimation() {
	forEachBone([](ofxFBXBone& source, ofxFBXBone& copy) { source.copyLocalFrom(copy); });
	updateFbxTransforms();
}

void ofxFBXSkeleton::updateFbxTransforms() {
	forEachBone([](ofxFBXBone& source, ofxFBXBone&) { source.updateFbxTransform(); });
}

void ofxFBXSkeleton::enableAnimation() {
	// Only the copies change; their flags reach the source bones at the next updateBoneProperties.
	for (auto& entry : bones) entry.second.enableAnimation();
}

void ofxFBXSkeleton::disableAnimation() {
	for (auto& entry : bones) entry.second.disableAnimation();
}

void ofxFBXSkeleton::draw(float axisLength) {
	for (auto& entry : bones) entry.second.draw(axisLength);
}

std::string ofxFBXSkeleton::toString() const {
	std::string out = "Skeleton: " + name + " - Number of bones: " + ofToString(bones.size()) + "\n";
	if (bones.empty()) return out + "NO BONES\n";
	// Marks printed names so that no bone is printed twice.
	std::map<std::string, bool> visited;
	for (const auto& entry : bones) visited[entry.first] = false;
	std::function<void(const std::string&, const std::string&)> print = [&](const std::string& key,
	                                                                        const std::string& indent) {
		auto src = sourceBones.find(key);
		// The walk stops at names without a source bone and at names already printed.
		if (src == sourceBones.end() || !src->second || visited[key]) return;
		visited[key] = true;
		const ofxFBXBone* bone = src->second;
		out += indent + " bone: " + key + " parent: " + bone->parentBoneName + "\n";
		// Children are found by scanning every source bone for one whose file node's parent is
		// this bone's node.
		for (const auto& child : sourceBones)
			if (child.second && child.second->fbxNode && bone->fbxNode &&
			    child.second->fbxNode->parent == bone->fbxNode)
				print(child.first, indent + "---");
	};
	// The tree is printed from the first source bone in key order.
	print(sourceBones.begin()->first, "");
	return out;
}

void ofxFBXSkeleton::construct(const fbx::Node* root, std::vector<std::shared_ptr<ofxFBXBone>>& bones,
                               std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons) {
	if (!root) return;
	// Stands in for the file nodes' user-data slots.
	std::unordered_map<const fbx::Node*, ofxFBXBone*> boneOf;
	// Depth first, one bone per skeleton node. boneOf keeps a node from getting a second bone.
	std::function<void(const fbx::Node*)> populateBones = [&](const fbx::Node* node) {
		if (node->isSkeleton() && !boneOf.count(node)) {
			bones.push_back(std::make_shared<ofxFBXBone>());
			bones.back()->setup(node);
			boneOf[node] = bones.back().get();
		}
		for (const fbx::Node* child : node->children) populateBones(child);
	};
	populateBones(root);

	std::vector<const fbx::Node*> roots;
	std::function<void(const fbx::Node*)> parentBones = [&](const fbx::Node* node) {
		if (node->isSkeleton()) {
			ofxFBXBone* bone = boneOf[node];
			// Only a bone whose parent node is a skeleton with a bone gets parented. The walk
			// visits parents first, so a parent is already placed.
			if (node->parent && node->parent->isSkeleton() && boneOf.count(node->parent)) {
				ofxFBXBone* parent = boneOf[node->parent];
				bone->parentBoneName = parent->getName();
				// The bone is parented while keeping its global transform. Then its scale is
				// reset, it is placed at the file's global transform, and that placement is
				// recorded as its start transform.
				bone->setParent(*parent, true);
				bone->setScale(1);
				ofNode placed;
				placed.setTransformMatrix(toOf(GetGlobalPosition(node, fbx::Time::infinite())));
				bone->setGlobalPosition(placed.getGlobalPosition());
				bone->setGlobalOrientation(placed.getGlobalOrientation());
				bone->cacheStartTransforms();
			}
			// Every skeleton root starts a skeleton of its own, in walk order.
			if (node->isSkeletonRoot()) {
				ofConsoleLine() << "parentBonesRecursive :: " << node->name << " is the ROOT! ";
				roots.push_back(node);
			}
		}
		for (const fbx::Node* child : node->children) parentBones(child);
	};
	parentBones(root);

	for (const fbx::Node* skeletonRoot : roots) {
		skeletons.push_back(std::make_shared<ofxFBXSkeleton>());
		ofxFBXSkeleton& skeleton = *skeletons.back();
		skeleton.setup(skeletonRoot);
		// Every skeleton bone below the root is added, including bones below a nested skeleton
		// root, and addBone renames any duplicate name.
		std::function<void(const fbx::Node*)> add = [&](const fbx::Node* node) {
			if (node->isSkeleton() && boneOf.count(node)) skeleton.addBone(boneOf[node]->getName(), boneOf[node]);
			for (const fbx::Node* child : node->children) add(child);
		};
		add(skeletonRoot);
	}
}

void ofxFBXSkeleton::populate(const std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons,
                              std::vector<std::shared_ptr<ofxFBXSkeleton>>& out) {
	// out ends up with exactly the scene's count of skeletons; earlier entries are overwritten.
	out.resize(skeletons.size());
	for (size_t i = 0; i < skeletons.size(); ++i) {
		// The copy shares the source-bone pointers and copies the bones map.
		out[i] = std::make_shared<ofxFBXSkeleton>(*skeletons[i]);
		out[i]->reconstructNodeParenting();
	}
}
