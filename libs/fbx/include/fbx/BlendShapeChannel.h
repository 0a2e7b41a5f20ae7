#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Element.h"
#include "fbx/PropertyTable.h"

namespace fbx {

class BlendShape;
class Shape;

// One channel of a blend shape: target shapes in order and the weights (0 to 100) at which
// each is reached in full; the channel's weight is its "DeformPercent" property.
class BlendShapeChannel {
public:
	int64_t id = 0;
	std::string name;
	double deformPercent = 0.0;
	std::vector<Shape*> targets;
	std::vector<double> fullWeights; // one per target; evenly spaced when the file has none
	BlendShape* blendShape = nullptr;

	bool read(const Element& e, const PropertyTable& properties, std::string& error);
	// Fills in missing full weights once the targets are known; false when they disagree.
	bool finish(std::string& error);
};

} // namespace fbx
