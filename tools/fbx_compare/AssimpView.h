#pragma once

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <map>
#include <string>
#include <vector>

// The file part of a path, with either separator: exporters write Windows paths.
std::string baseName(const std::string& path);

// A file as Assimp reads it, with node world matrices at a time of its first animation.
class AssimpView {
public:
	bool load(const std::string& path);
	const std::string& error() const { return error_; }
	const aiScene* scene() const { return scene_; }

	const aiNode* node(const std::string& name) const;
	// The children of a node, looking through Assimp's helper nodes, in Assimp's order.
	std::vector<const aiNode*> realChildren(const aiNode* n) const;
	static bool isHelper(const aiNode* n);
	// World matrix at `seconds` of the first animation (keys interpolated as Assimp stores them).
	aiMatrix4x4 global(const aiNode* n, double seconds) const;
	// Time of the first key of the named node's channel, in seconds; false when none.
	bool firstKeySeconds(const std::string& nodeName, double& seconds) const;
	std::string textureName(const aiMaterial* m) const; // diffuse texture file name, or ""

private:
	aiMatrix4x4 local(const aiNode* n, double seconds) const;

	Assimp::Importer importer_;
	const aiScene* scene_ = nullptr;
	std::string error_;
	std::map<std::string, const aiNode*> nodes_;
	std::map<std::string, const aiNodeAnim*> channels_;
	double ticksPerSecond_ = 25.0;
};
