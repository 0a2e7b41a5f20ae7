#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fbx {

class Texture;

// A stack of file textures blended in order.
class LayeredTexture {
public:
	int64_t id = 0;
	std::string name;
	std::vector<const Texture*> layers; // in connection order
	std::vector<int> blendModes;
	std::vector<double> alphas;
};

} // namespace fbx
