/*
 * Runs one player of a loaded scene. setup copies the scene's clocks, poses, cached frame tables
 * and vertex copies. update steps the current clock and poses the skeletons. lateUpdate skins each
 * vertex copy from those bones. drawMeshes draws each copy inside its mesh node. Copying a player
 * copies the clocks, shares the cached snapshots and gives the new player its own bone copies.
 */
#include "ofxFBXManager.h"

#include "ofLog.h"
#include "ofxFBXScene.h"

// getCurrentAnimation returns this one placeholder for any index outside the clocks, so writes
// through that reference reach every player.
ofxFBXAnimation dummyAnimation;

ofxFBXManager::ofxFBXManager() { dummyAnimation.name = "dummy"; }

// The base is copied here, and the assignment then sets it again along with every other member.
ofxFBXManager::ofxFBXManager(const ofxFBXManager& other) : ofNode(other) { *this = other; }

ofxFBXManager& ofxFBXManager::operator=(const ofxFBXManager& other) {
	if (this == &other) return *this;
	ofNode::operator=(other);
	meshNodes = other.meshNodes;
	// Bone copies are per player: a copied player gets its own.
	ofxFBXSkeleton::populate(other.skeletons, skeletons);
	meshes = other.meshes;
	poses = other.poses;
	animations = other.animations;
	cachedAnimations = other.cachedAnimations;
	animLayer = other.animLayer;
	fbxScene = other.fbxScene;
	currentAnimationIndex = other.currentAnimationIndex;
	bAnimationsEnabled = other.bAnimationsEnabled;
	poseIndex = other.poseIndex;
	bUsePose = other.bUsePose;
	// The copied mesh nodes still name the other player as their parent. Passing false moves them
	// under this player with their local transforms kept.
	reparentMeshNodes();
	return *this;
}

void ofxFBXManager::reparentMeshNodes() {
	for (ofNode& node : meshNodes) node.setParent(*this, false);
}

void ofxFBXManager::setup(ofxFBXScene* scene) {
	meshNodes.clear();
	skeletons.clear();
	meshes.clear();
	poses.clear();
	animations.clear();
	cachedAnimations.clear();
	animLayer = nullptr;
	fbxScene = scene;
	// A null or unloaded scene leaves every collection empty and the layer null.
	if (!scene || !scene->getFBXScene()) {
		ofLogWarning() << "ofxFBXManager::setup : FbxScene is NULL, make sure to not unload the ofxFBXScene!";
		return;
	}
	scene->populateAnimations(animations);
	std::vector<std::shared_ptr<ofxFBXMesh>>& sceneMeshes = scene->getMeshes();
	meshNodes.resize(sceneMeshes.size());
	meshes.resize(sceneMeshes.size());
	for (size_t i = 0; i < sceneMeshes.size(); ++i) {
		sceneMeshes[i]->configureMesh(meshes[i]);
		meshNodes[i].setParent(*this, false);
		meshNodes[i].setTransformMatrix(sceneMeshes[i]->getGlobalTransformMatrix());
	}
	scene->populateSkeletons(skeletons);
	scene->populatePoses(poses);
	scene->populateCachedSkeletonAnimations(cachedAnimations);
	animLayer = scene->currentAnimLayer;
}

bool ofxFBXManager::hasClocks() const {
	// Example: a single clock named "dummyAnimation" counts as none, while two clocks count
	// whatever their names.
	return animations.size() > 1 || (animations.size() == 1 && animations[0].name != "dummyAnimation");
}

void ofxFBXManager::update() {
	// The infinite time is the same one bone setup uses for the unanimated matrix.
	if (!isAnimated()) {
		for (auto& skeleton : skeletons) skeleton->update(fbx::Time::infinite(), nullptr);
		return;
	}
	ofxFBXAnimation& clock = getCurrentAnimation();
	clock.update();
	// Bones are posed again only when the clock has just stepped, or on every call while it is
	// paused.
	if (!clock.isFrameNew() && !clock.isPaused()) return;
	if (cachedAnimations.empty()) {
		for (auto& skeleton : skeletons) skeleton->updateWithAnimation(clock.getCurrentFbxTime(), nullptr);
		return;
	}
	// A clock index with no cache row poses nothing this frame; it does not fall back to
	// evaluating curves.
	if (currentAnimationIndex < 0 || static_cast<size_t>(currentAnimationIndex) >= cachedAnimations.size()) return;
	std::vector<ofxFBXCachedSkeletonAnimation>& row = cachedAnimations[static_cast<size_t>(currentAnimationIndex)];
	const int frame = clock.getFrameNum();
	// Stops at the shorter of skeletons and row, so any skeletons beyond the row stay as they
	// were.
	for (size_t j = 0; j < skeletons.size() && j < row.size(); ++j) row[j].update(frame, skeletons[j]);
}

void ofxFBXManager::lateUpdate() {
	const bool animated = isAnimated();
	for (auto& skeleton : skeletons) {
		if (animated)
			skeleton->lateUpdateWithAnimation();
		else
			skeleton->lateUpdate();
	}
	if (!fbxScene) return;
	// The meshes are skinned at the same time the bones were posed for.
	fbx::Time time = animated ? getCurrentAnimation().getCurrentFbxTime() : fbx::Time::infinite();
	std::vector<std::shared_ptr<ofxFBXMesh>>& sceneMeshes = fbxScene->getMeshes();
	// Over this player's own copies: a player set up before its scene loaded has none.
	for (size_t i = 0; i < meshes.size() && i < sceneMeshes.size(); ++i)
		sceneMeshes[i]->updateMesh(&meshes[i], time, animLayer, nullptr);
}

void ofxFBXManager::draw() { drawMeshes(); }

void ofxFBXManager::drawMeshes() {
	if (!fbxScene) return;
	std::vector<std::shared_ptr<ofxFBXMesh>>& sceneMeshes = fbxScene->getMeshes();
	for (size_t i = 0; i < meshes.size() && i < sceneMeshes.size() && i < meshNodes.size(); ++i) {
		meshNodes[i].transformGL();
		sceneMeshes[i]->draw(&meshes[i]);
		meshNodes[i].restoreTransformGL();
	}
}

void ofxFBXManager::drawSkeletons(float axisLength) {
	transformGL();
	for (auto& skeleton : skeletons) skeleton->draw(axisLength);
	restoreTransformGL();
}

ofxFBXAnimation& ofxFBXManager::getCurrentAnimation() {
	if (animations.empty() || currentAnimationIndex < 0 ||
	    static_cast<size_t>(currentAnimationIndex) >= animations.size()) {
		ofLogWarning() << "ofxFBXAnimation :: return dummy animation, there are no animations";
		return dummyAnimation;
	}
	return animations[static_cast<size_t>(currentAnimationIndex)];
}

void ofxFBXManager::enableAnimations() {
	// Asking to enable with no clocks turns into a disable, which switches the bones off as well.
	if (hasClocks()) {
		bAnimationsEnabled = true;
		for (auto& skeleton : skeletons) skeleton->enableAnimation();
		return;
	}
	ofLogWarning() << "ofxFBXManager :: enableAnimations : there are no animations in this scene. Disabling.";
	disableAnimations();
}

void ofxFBXManager::disableAnimations() {
	bAnimationsEnabled = false;
	for (auto& skeleton : skeletons) skeleton->disableAnimation();
}

ofxFBXBone* ofxFBXManager::getBone(const std::string& name, int skeletonIndex) {
	// An out-of-range skeleton index gives null rather than a bone.
	if (skeletonIndex < 0 || static_cast<size_t>(skeletonIndex) >= skeletons.size()) return nullptr;
	return skeletons[static_cast<size_t>(skeletonIndex)]->getBone(name);
}

std::string ofxFBXManager::getSkeletonInfo() const {
	std::string out;
	for (const auto& skeleton : skeletons) out += skeleton->toString();
	return out;
}
