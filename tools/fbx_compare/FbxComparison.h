#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "AssimpView.h"
#include "fbx/Scene.h"

// Compares what our reader and Assimp make of one file: node tree and names, bone world
// matrices at several animation times, skinned vertex positions, UVs, normals, material
// colours and texture names. Nodes are paired by their place in the tree (exporters often leave
// names empty or repeat them), materials by the mesh parts that use them.
class FbxComparison {
public:
	// NotCompared: Assimp cannot read the file; ours was run on it alone and said what it makes of it.
	enum class Result { Agree, Differ, NotCompared };

	FbxComparison(const std::string& path, std::ostream& log) : path_(path), log_(log) {}
	Result run();

private:
	// Pairs our children of `ours` with Assimp's of `theirs`: a name found once on each side first,
	// the rest in order; then the pairs' children.
	void pairChildren(const fbx::Node* ours, const aiNode* theirs);
	const aiNode* paired(const fbx::Node* n) const;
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
	std::map<const fbx::Node*, const aiNode*> pairs_;
	std::vector<std::string> unpaired_; // nodes of either side with no partner, by their path
	std::map<const fbx::Material*, const aiMaterial*> materials_;
};
