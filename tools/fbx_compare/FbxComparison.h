#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "AssimpView.h"
#include "fbx/Scene.h"

// Compares what our reader and Assimp make of one file: node tree and names, bone world
// matrices at several animation times, skinned vertex positions, UVs, normals, material
// colours and texture names.
class FbxComparison {
public:
	// NotCompared: Assimp cannot read the file; ours was run on it alone and said what it makes of it.
	enum class Result { Agree, Differ, NotCompared };

	FbxComparison(const std::string& path, std::ostream& log) : path_(path), log_(log) {}
	Result run();

private:
	void checkHierarchy();
	void checkBones();
	void checkMeshes();
	void checkMaterials();
	std::vector<double> sampleTimes() const;
	void report(const std::string& check, bool ok, const std::string& detail = "");

	std::string path_;
	std::ostream& log_;
	fbx::Scene ours_;
	AssimpView theirs_;
	double size_ = 1.0;       // model size: tolerances scale with it
	double timeOffset_ = 0.0; // our seconds minus Assimp's
	int failures_ = 0;
};
