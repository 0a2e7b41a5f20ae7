/*
 * Reads a blend shape channel's deform percent and full weights from its record; after its targets
 * are attached, finish makes the weights pair one to one with those targets.
 */
#include "fbx/BlendShapeChannel.h"

namespace fbx {

bool BlendShapeChannel::read(const Element& e, const PropertyTable& properties, std::string& error) {
	// The property table's DeformPercent wins, the child record of that name is the fallback, and
	// 0 is used if neither exists.
	deformPercent = properties.doubleOr("DeformPercent", e.childDouble("DeformPercent", 0.0));
	fullWeights = e.childReals("FullWeights");
	(void)error;
	return true;
}

bool BlendShapeChannel::finish(std::string& error) {
	if (fullWeights.empty()) {
		// With no weights written, targets get evenly spaced thresholds ending at 100: three
		// targets give 33.3, 66.7 and 100.
		for (size_t i = 0; i < targets.size(); ++i)
			fullWeights.push_back(100.0 * static_cast<double>(i + 1) / static_cast<double>(targets.size()));
		return true;
	}
	// Some exporters (Blender) write one weight per shape vertex: the first ones belong to the targets.
	if (fullWeights.size() > targets.size()) fullWeights.resize(targets.size());
	// Fewer weights than targets cannot be paired, so the channel fails.
	if (fullWeights.size() != targets.size()) {
		error = "blend shape channel " + std::to_string(id) + " has " + std::to_string(targets.size()) +
		        " targets but " + std::to_string(fullWeights.size()) + " full weights";
		return false;
	}
	return true;
}

} // namespace fbx
