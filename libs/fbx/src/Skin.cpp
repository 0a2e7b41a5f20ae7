/*
 * Reads a skin deformer's skinning mode and its blend weights, pairing each weight with a control
 * point index.
 */
#include "fbx/Skin.h"

#include <cstdint>

namespace fbx {

// Any other string, including an empty one, falls back to Linear.
SkinningType Skin::parseSkinningType(const std::string& s) {
	if (s == "Rigid") return SkinningType::Rigid;
	if (s == "DualQuaternion") return SkinningType::DualQuaternion;
	if (s == "Blend") return SkinningType::Blend;
	return SkinningType::Linear;
}

bool Skin::read(const Element& e, std::string& error) {
	skinningType = parseSkinningType(e.childString("SkinningType"));
	blendWeights = e.childReals("BlendWeights");
	const std::vector<int64_t> idx = e.childInts("Indexes");
	if (!idx.empty() && idx.size() != blendWeights.size()) {
		error = "skin " + std::to_string(id) + " has " + std::to_string(idx.size()) + " blend indices but " +
		        std::to_string(blendWeights.size()) + " blend weights";
		return false;
	}
	controlPointIndices.resize(blendWeights.size());
	for (size_t i = 0; i < controlPointIndices.size(); ++i) {
		// Without Indexes, weight i belongs to control point i, so three weights map to points 0,
		// 1 and 2.
		const int64_t v = idx.empty() ? static_cast<int64_t>(i) : idx[i];
		controlPointIndices[i] = v < 0 || v > INT32_MAX ? -1 : static_cast<int>(v);
	}
	return true;
}

} // namespace fbx
