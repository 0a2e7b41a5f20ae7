#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fbx {

class BlendShapeChannel;
class Mesh;

// A blend-shape deformer: its channels in order.
class BlendShape {
public:
	int64_t id = 0;
	std::string name;
	std::vector<BlendShapeChannel*> channels;
	Mesh* geometry = nullptr;
};

} // namespace fbx
