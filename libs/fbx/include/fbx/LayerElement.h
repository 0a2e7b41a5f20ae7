#pragma once

#include <string>
#include <vector>

#include "fbx/Element.h"
#include "fbx/Vector4.h"

namespace fbx {

enum class MappingMode { None, ByControlPoint, ByPolygonVertex, ByPolygon, ByEdge, AllSame };
enum class ReferenceMode { Direct, Index, IndexToDirect };

// One layer element of a mesh (normals, UVs or material indices): values in a direct array,
// reached directly or through an index array, per control point, polygon corner, polygon or
// once for the whole mesh.
class LayerElement {
public:
	std::string name;
	MappingMode mapping = MappingMode::None;
	ReferenceMode reference = ReferenceMode::Direct;
	std::vector<Vector4> direct; // normals x y z, UVs x y; empty for material elements
	std::vector<int> index;      // the index array (material indices for material elements)

	// Reads "<dataName>" with `components` numbers per value and "<indexName>".
	bool read(const Element& e, const char* dataName, const char* indexName, int components, std::string& error);
	// Material indices go up to this: 3ds Max, whose IDs run to 65,535, names the most. A user
	// keeps one range per index up to the largest, so the bound keeps a hostile index cheap.
	static constexpr int kMaxMaterialIndex = 65535;

	// Checks sizes and indices against the mesh; material elements (no direct array) only have
	// their indices checked against kMaxMaterialIndex. A material index may name a material the
	// node does not have; a negative one means "no material".
	bool validate(size_t controlPoints, size_t polygonVertices, size_t polygons, std::string& error,
	              bool isMaterial = false) const;
	// The largest entry of the index array; -1 when it is empty or all negative.
	int largestIndex() const;
	// The slot of the value at a place (direct index, or material index); -1 when none.
	int slot(int controlPoint, int polygonVertex, int polygon) const;

	static MappingMode parseMapping(const std::string& s);
	static ReferenceMode parseReference(const std::string& s);
};

} // namespace fbx
