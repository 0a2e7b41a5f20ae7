#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Element.h"

namespace fbx {

class Cluster;
class Mesh;

enum class SkinningType { Rigid = 0, Linear = 1, DualQuaternion = 2, Blend = 3 };

// A skin deformer: clusters in order, the skinning method and, for the blended method,
// one dual-quaternion blend weight per listed control point.
class Skin {
public:
	int64_t id = 0;
	std::string name;
	SkinningType skinningType = SkinningType::Linear;
	std::vector<int> controlPointIndices; // blend weight i belongs to control point indices[i]
	std::vector<double> blendWeights;
	std::vector<Cluster*> clusters;
	Mesh* geometry = nullptr;

	bool read(const Element& e, std::string& error);
	static SkinningType parseSkinningType(const std::string& s);
};

} // namespace fbx
