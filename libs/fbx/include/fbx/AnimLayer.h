#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fbx {

class AnimCurve;
class AnimCurveNode;

// A layer of one animation stack: the curve nodes it holds.
class AnimLayer {
public:
	int64_t id = 0;
	std::string name;
	double weight = 100.0;
	std::vector<const AnimCurveNode*> curveNodes;

	// The curve node animating `property` of object `targetId`; null when none.
	const AnimCurveNode* find(int64_t targetId, const std::string& property) const;
	// Its curve for one channel (e.g. "DeformPercent", channel 0); null when none.
	const AnimCurve* curve(int64_t targetId, const std::string& property, size_t channel = 0) const;
	// Rebuilds the lookup once the curve nodes know their targets.
	void index();

private:
	std::map<std::pair<int64_t, std::string>, const AnimCurveNode*> byTarget_;
};

} // namespace fbx
