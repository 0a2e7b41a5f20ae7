#pragma once

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <map>
#include <string>

// A file as Assimp reads it, with node world matrices at a time of its first animation.
class AssimpView {
public:
	bool load(const std::string& path);
	const std::string& error() const { return error_; }
	const aiScene* scene() const { return scene_; }

	const aiNode* node(const std::string& name) const;
	// The nearest ancestor that is not one of Assimp's helper nodes; null for the root.
	const aiNode* realParent(const aiNode* n) const;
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
