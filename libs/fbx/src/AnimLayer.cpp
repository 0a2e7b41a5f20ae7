/*
 * Indexes a layer's curve nodes by target id and property name, so a curve can be looked up per
 * object, property and channel.
 */
#include "fbx/AnimLayer.h"

#include "fbx/AnimCurveNode.h"

namespace fbx {

void AnimLayer::index() {
	byTarget_.clear();
	// Nodes with target id 0 are left out. find reads only this map, so index must run again after
	// curveNodes changes.
	for (const AnimCurveNode* n : curveNodes)
		if (n->targetId != 0) byTarget_.emplace(std::make_pair(n->targetId, n->targetProperty), n);
}

const AnimCurveNode* AnimLayer::find(int64_t targetId, const std::string& property) const {
	auto it = byTarget_.find(std::make_pair(targetId, property));
	return it == byTarget_.end() ? nullptr : it->second;
}

const AnimCurve* AnimLayer::curve(int64_t targetId, const std::string& property, size_t channel) const {
	const AnimCurveNode* n = find(targetId, property);
	return n && channel < n->channels.size() ? n->channels[channel].curve : nullptr;
}

} // namespace fbx
