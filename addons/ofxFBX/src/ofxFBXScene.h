#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/Scene.h"
#include "ofxFBXAnimation.h"
#include "ofxFBXGL.h"
#include "ofxFBXMesh.h"
#include "ofxFBXSceneSettings.h"

class ofTexture;
class ofxFBXBone;
class ofxFBXCachedSkeletonAnimation;
class ofxFBXCluster;
class ofxFBXMeshMaterial;
class ofxFBXPose;
class ofxFBXSkeleton;

// One loaded FBX model file: the document brought to Y up, right-handed, centimetres, plus what
// the players need of it: textures, materials, animation clocks, meshes, clusters, source bones
// and skeletons. Any number of players share one scene, which must outlive them. Loaded once.
class ofxFBXScene {
public:
	ofxFBXScene();
	~ofxFBXScene();
	ofxFBXScene(const ofxFBXScene&) = delete;
	ofxFBXScene& operator=(const ofxFBXScene&) = delete;

	// fileName is relative to the data folder. Prints the import report; false on failure.
	[[nodiscard]] bool load(std::string fileName, ofxFBXSceneSettings settings = ofxFBXSceneSettings());

	// The document; null before a load.
	fbx::Scene* getFBXScene() const { return fbxScene.get(); }
	std::vector<std::shared_ptr<ofxFBXMesh>>& getMeshes() { return meshes; }

	// Hand copies to a player; each appends to (or, for skeletons, refills) the player's list.
	void populateAnimations(std::vector<ofxFBXAnimation>& out) const;
	void populateSkeletons(std::vector<std::shared_ptr<ofxFBXSkeleton>>& out);
	void populatePoses(std::vector<std::shared_ptr<ofxFBXPose>>& out);
	void populateCachedSkeletonAnimations(std::vector<std::vector<ofxFBXCachedSkeletonAnimation>>& out);

	// What the FBX objects' user-data slots would hold, keyed by the reader's object ids:
	// file texture -> texture, material -> material, cluster -> cluster, skeleton node -> bone.
	ofTexture* getCachedTexture(int64_t textureId) const;
	ofxFBXMeshMaterial* getCachedMaterial(int64_t materialId) const;
	ofxFBXCluster* getCachedCluster(int64_t clusterId) const;
	ofxFBXBone* getCachedBone(int64_t nodeId) const;
	// The material drawn for material index i of a node (null: none, or not imported).
	ofxFBXMeshMaterial* getMaterialOf(const fbx::Node* node, int i) const;

	// A file exists there and its extension is exactly "jpg", "png" or "bmp".
	static bool isValidTexturePath(const std::string& path);

	fbx::Time frameTime;
	std::string filePath;
	std::vector<std::shared_ptr<ofxFBXBone>> bones;
	std::vector<std::shared_ptr<ofxFBXCluster>> clusters;
	std::vector<std::shared_ptr<ofxFBXMesh>> meshes;
	std::vector<std::shared_ptr<ofxFBXSkeleton>> skeletons;
	std::unique_ptr<fbx::Scene> fbxScene;
	std::vector<ofxFBXAnimation> animations;
	const fbx::AnimLayer* currentAnimLayer = nullptr;
	std::vector<std::vector<ofxFBXCachedSkeletonAnimation>> cachedAnimations;
	ofxFBXSceneSettings settings;
	// Set before load where there is no GL context.
	ofxFBXGL gl;

	// The side tables behind the lookups above.
	std::unordered_map<int64_t, std::unique_ptr<ofTexture>> textureSlots;
	std::unordered_map<int64_t, std::unique_ptr<ofxFBXMeshMaterial>> materialSlots;
	std::unordered_map<int64_t, ofxFBXCluster*> clusterSlots;
	std::unordered_map<int64_t, ofxFBXBone*> boneSlots;

private:
	bool loadScene(const std::string& path);
	void printVersions(const std::string& path) const;
	void cacheTexturesInScene();
	void cacheMaterialsRecursive(fbx::Node* node);
	void populateAnimationInformation();
	void populateMeshesRecursive(fbx::Node* node, const fbx::AnimLayer* layer);
	void populateClusters(fbx::Mesh* mesh, const fbx::AMatrix& meshGlobal);
	void constructSkeletons(fbx::Node* root, const fbx::AnimLayer* layer);
	void populateCachedSkeletonAnimationInformation();
	void deleteCachedTexturesInScene();
	void deleteCachedMaterials();
};
