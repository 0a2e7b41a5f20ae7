#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Element.h"
#include "fbx/Vector4.h"

namespace fbx {

class Mesh;

// A blend-shape target: offsets of some control points from the base mesh.
class Shape {
public:
	int64_t id = 0;
	std::string name;
	std::vector<int> indices;     // control points of the base mesh
	std::vector<Vector4> offsets; // added to those points
	std::vector<Vector4> normals;

	bool read(const Element& e, std::string& error);
	bool validate(size_t baseControlPoints, std::string& error) const;
	// The full target: the base mesh's control points with the offsets applied.
	std::vector<Vector4> controlPoints(const Mesh& base) const;
};

} // namespace fbx
