#pragma once

// What a model load builds. Passed to ofxFBXScene::load by value.
struct ofxFBXSceneSettings {
	bool importBones = true;     // skin clusters and skeletons
	bool importMaterials = true; // the material cache
	bool importTextures = true;  // the texture cache
	bool importShapes = true;
	bool importGobos = false;
	bool importAnimations = true; // animation clocks and layer; forces bones and shapes on
	bool cacheAnimations = false; // per-frame skeleton snapshots (needs animations)
};
