/*
 * Finds channels by name and evaluates each one from its curve or, when it has no curve, from its
 * stored constant value.
 */
#include "fbx/AnimCurveNode.h"

#include "fbx/AnimCurve.h"

namespace fbx {

int AnimCurveNode::channelIndex(const std::string& channelName) const {
	for (size_t i = 0; i < channels.size(); ++i)
		if (channels[i].name == channelName) return static_cast<int>(i);
	return -1;
}

double AnimCurveNode::evaluate(size_t channel, Time t) const {
	// An out-of-range channel evaluates to 0.
	if (channel >= channels.size()) return 0.0;
	const Channel& c = channels[channel];
	return c.curve ? c.curve->evaluate(t) : c.value;
}

Vector4 AnimCurveNode::evaluateVector(Time t, const Vector4& fallback) const {
	Vector4 v = fallback;
	// Only the first three channels fill x, y and z. Missing channels, and w, keep the fallback's
	// values.
	for (size_t i = 0; i < 3 && i < channels.size(); ++i) v[static_cast<int>(i)] = evaluate(i, t);
	return v;
}

} // namespace fbx
