#pragma once

#include <map>
#include <memory>
#include <vector>

#include "FaceToRemove.h"
#include "HeadBone.h"
#include "HeadBrain.h"
#include "HeadBreakParticle.h"
#include "HeadEye.h"
#include "ofMesh.h"
#include "ofMeshFace.h"
#include "ofVec3f.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletWorldRigid.h"
#include "ofxFBXManager.h"
#include "ofxFBXScene.h"

// The head's driven bones, by their key in Head::bones.
enum class HeadBoneKey : int {
	Jaw = 0,
	LidTopR = 1,
	LidBottomR = 2,
	LidTopL = 3,
	LidBottomL = 4,
	EyeR = 5,
	EyeL = 6,
	Neck = 7
};

// The rigged head of the head scene. Its animations are off: eight driven bones move the jaw, lids
// and neck; two eyes sit on the eye bones and pop out on chains; two kinematic capsules follow the
// neck once an eye is out; the brain rides on the neck. The head is never drawn through its player:
// every frame its skinned triangles are turned into world space and drawn as meshes, and the
// break-apart turns triangles into flying particles.
//
// Each frame: update, then lateUpdate (also while the scene is inactive), then draw and
// drawNoLighting while the scene is active.
class Head {
public:
	Head() = default;
	Head(const Head&) = delete;
	Head& operator=(const Head&) = delete;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	void update(float dt);
	void lateUpdate(float dt);
	void draw();
	void drawNoLighting();
	void popOutEye();
	void breakApart(int n);
	int getTotalTris() const { return totalTris; }
	// The number of triangles to break for a share of the whole head; amounts come from the
	// timeline file, so anything outside 0..1 is clamped and NaN breaks nothing.
	int getBreakCount(float amount) const;
	void addTimeOffsetToBone(float amount, HeadBoneKey key);

	ofxFBXScene scene;
	ofxFBXManager manager;
	std::map<HeadBoneKey, std::shared_ptr<HeadBone>> bones;
	ofxFBXScene eyeScene;
	std::vector<std::shared_ptr<HeadEye>> eyes;
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::shared_ptr<ofxBulletCapsule> bigCapsule;
	std::shared_ptr<ofxBulletCapsule> smallCapsule;
	bool bBroken = false;
	ofMesh brokenMesh;
	ofMesh intactMesh;
	int totalTris = 0;
	int totalBrokenOffTris = 0;
	std::vector<bool> brokenTris;
	std::vector<ofVec3f> triVelocity;
	std::vector<ofVec3f> triPrevPos;
	std::vector<HeadBreakParticle> breakParticles;
	ofVec3f mouseWorld;
	ofVec3f eyeTarget;
	HeadBrain brain;
	float beatLevel = 0;
	bool bLineMeshEnabled = false;

private:
	// Model space to world space through the player's node (its scale stays 1).
	ofVec3f toWorld(const ofVec3f& v) const;
	ofxFBXBone* boneOf(HeadBoneKey key) const;
	// The steps of setup, in order.
	// Loads one of the head's models and prints whether it loaded.
	void loadModel(ofxFBXScene& into, const char* file, const ofxFBXSceneSettings& settings, const char* sceneName);
	void placeHeadPlayer();
	void setupBones();
	void setupEyes();
	void setupBreakApart();
	void followNeck();
	void updateEyes(float dt);
	void placeEyes(float dt);
	void placeBrain();
	void stepBreakParticles(float dt);
	void buildBrokenMesh();
	void buildIntactMesh();

	// Kept between frames so that a steady frame does not allocate.
	std::vector<FaceToRemove> facesToRemove;
	std::vector<ofMeshFace> intactFaces;
};
