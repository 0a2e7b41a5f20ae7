#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Time.h"
#include "fbx/Vector4.h"

namespace fbx {

class AnimCurve;

// Animates one property of one object ("Lcl Translation", "DeformPercent", ...): one channel
// per component ("d|X", "d|Y", "d|Z"), each with an optional curve.
class AnimCurveNode {
public:
	struct Channel {
		std::string name;
		double value = 0.0; // used when the channel has no curve
		const AnimCurve* curve = nullptr;
	};

	int64_t id = 0;
	std::string name;
	std::vector<Channel> channels;
	int64_t targetId = 0; // the animated object (0: none)
	std::string targetProperty;

	int channelIndex(const std::string& channelName) const; // -1 when absent
	double evaluate(size_t channel, Time t) const;          // 0 for a missing channel
	// The first three channels as a vector; missing components come from `fallback`.
	Vector4 evaluateVector(Time t, const Vector4& fallback) const;
};

} // namespace fbx
