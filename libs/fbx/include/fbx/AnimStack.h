#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Time.h"

namespace fbx {

class AnimLayer;

// One animation stack ("take"): its time spans and its layers in order.
class AnimStack {
public:
	int64_t id = 0;
	std::string name;
	std::string description;
	TimeSpan localTimeSpan;
	TimeSpan referenceTimeSpan;
	std::vector<const AnimLayer*> layers;
};

} // namespace fbx
