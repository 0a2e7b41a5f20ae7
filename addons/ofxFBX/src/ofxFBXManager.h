#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fbx/AnimLayer.h"
#include "ofMesh.h"
#include "ofNode.h"
#include "ofxFBXAnimation.h"
#include "ofxFBXCachedSkeletonAnimation.h"
#include "ofxFBXPose.h"
#include "ofxFBXSkeleton.h"

class ofxFBXScene;

// Stands in for a clock when a player has none; shared by all players.
extern ofxFBXAnimation dummyAnimation;

// One player of a loaded scene, placed in the world by its own node. It owns what differs per
// instance (bone copies, vertex copies, clocks, poses, mesh placement) and shares the rest with
// the scene, which must outlive it. Each frame: update, then bone reads and writes, then
// lateUpdate (players of one scene with skeletons run these back to back), then draw. Bones and
// skinned vertices are in the model's space; the player's node applies only when drawing.
class ofxFBXManager : public ofNode {
public:
	ofxFBXManager();
	ofxFBXManager(const ofxFBXManager& other);
	ofxFBXManager& operator=(const ofxFBXManager& other);
	~ofxFBXManager() override = default;

	// Starts clean each time; a scene that never loaded leaves the player empty.
	void setup(ofxFBXScene* scene);
	void update();
	void lateUpdate();
	void draw() override;
	void drawMeshes();
	void drawSkeletons(float axisLength);

	std::vector<ofMesh>& getMeshes() { return meshes; }
	ofxFBXScene* getFbxScene() { return fbxScene; }
	ofxFBXAnimation& getCurrentAnimation();
	void enableAnimations();
	void disableAnimations();
	void disablePoses() { bUsePose = false; }
	ofxFBXBone* getBone(const std::string& name, int skeletonIndex = 0);
	std::string getSkeletonInfo() const;
	bool isAnimated() const { return bAnimationsEnabled && hasClocks(); }

	std::vector<ofNode> meshNodes;
	std::vector<std::shared_ptr<ofxFBXSkeleton>> skeletons;
	std::vector<ofMesh> meshes;
	std::vector<std::shared_ptr<ofxFBXPose>> poses;
	std::vector<ofxFBXAnimation> animations;
	std::vector<std::vector<ofxFBXCachedSkeletonAnimation>> cachedAnimations;
	// The scene's current layer: it carries the blend-shape weight curves.
	const fbx::AnimLayer* animLayer = nullptr;
	ofxFBXScene* fbxScene = nullptr;
	int currentAnimationIndex = 0;
	bool bAnimationsEnabled = true;
	int poseIndex = 0;
	bool bUsePose = false;

private:
	// More than one clock, or one that is not the exporter's placeholder "dummyAnimation".
	bool hasClocks() const;
	void reparentMeshNodes();
};
