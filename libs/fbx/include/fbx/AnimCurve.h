#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Element.h"
#include "fbx/Time.h"

namespace fbx {

enum class Interpolation { Constant = 2, Linear = 4, Cubic = 8 };

struct AnimKey {
	Time time;
	double value = 0.0;
	Interpolation interpolation = Interpolation::Linear;
	bool constantNext = false;      // constant keys that hold the next key's value
	double rightSlope = 0.0;        // cubic: value per second leaving this key
	double nextLeftSlope = 0.0;     // cubic: value per second arriving at the next key
	double rightWeight = 1.0 / 3.0; // cubic tangent weights (fractions of the segment)
	double nextLeftWeight = 1.0 / 3.0;
	int32_t flags = 0; // the key's attribute flags as stored
};

// One animation curve: keys with constant, linear or cubic segments.
class AnimCurve {
public:
	int64_t id = 0;
	std::string name;
	double defaultValue = 0.0;
	std::vector<AnimKey> keys;

	// Reads KeyTime, KeyValueFloat, KeyAttrFlags, KeyAttrDataFloat, KeyAttrRefCount.
	bool read(const Element& e, std::string& error);
	// Before the first key the first value, after the last key the last value.
	double evaluate(Time t) const;
};

} // namespace fbx
