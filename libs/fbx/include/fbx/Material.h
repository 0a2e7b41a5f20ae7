#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/PropertyTable.h"
#include "fbx/Vector4.h"

namespace fbx {

class Texture;
class LayeredTexture;

// A surface material: named properties (own values, then the file's template, then the
// standard Lambert/Phong defaults) and the textures connected to those properties.
class Material {
public:
	struct TextureLink {
		std::string property; // e.g. "DiffuseColor"
		const Texture* file = nullptr;
		const LayeredTexture* layered = nullptr;
	};

	int64_t id = 0;
	std::string name;
	std::string shadingModel; // "phong", "lambert", ...
	PropertyTable properties;
	std::vector<TextureLink> textures; // in connection order

	bool hasProperty(const std::string& property) const;
	bool getColor(const std::string& property, Vector4& out) const; // three channels
	bool getDouble(const std::string& property, double& out) const;
	std::vector<const Texture*> fileTextures(const std::string& property) const;
	std::vector<const LayeredTexture*> layeredTextures(const std::string& property) const;
};

} // namespace fbx
