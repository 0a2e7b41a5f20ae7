#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/Element.h"
#include "fbx/LayerElement.h"
#include "fbx/Vector4.h"

namespace fbx {

class Node;
class Skin;
class BlendShape;

// A polygon mesh geometry: control points, polygons and layer elements, with the skins and
// blend shapes that deform it.
class Mesh {
public:
	int64_t id = 0;
	std::string name;
	std::vector<Vector4> controlPoints;  // w = 1
	std::vector<int> polygonVertices;    // control-point index of every polygon corner
	std::vector<int> polygonStarts;      // polygon p has corners [starts[p], starts[p + 1])
	std::vector<LayerElement> normals;   // element 0 is the one normally used
	std::vector<LayerElement> uvs;       // one per UV set, named
	std::vector<LayerElement> materials; // material index elements
	std::vector<Node*> nodes;            // nodes that use this mesh, in connection order
	std::vector<Skin*> skins;
	std::vector<BlendShape*> blendShapes;

	// Reads Vertices, PolygonVertexIndex and the layer elements (without validation).
	bool read(const Element& e, std::string& error);
	// Checks every index against the arrays it reaches; material indices only against
	// LayerElement::kMaxMaterialIndex, since a node may have fewer materials than its mesh names.
	bool validate(std::string& error) const;

	int polygonCount() const { return polygonStarts.empty() ? 0 : static_cast<int>(polygonStarts.size()) - 1; }
	int polygonSize(int polygon) const;                    // 0 when out of range
	int polygonVertex(int polygon, int corner) const;      // -1 when out of range
	int polygonVertexIndex(int polygon, int corner) const; // running corner number, -1 when out of range
	bool polygonVertexNormal(int polygon, int corner, Vector4& out) const; // element 0
	bool polygonVertexUV(int polygon, int corner, const std::string& uvSet, Vector4& out) const;
	bool controlPointNormal(int controlPoint, Vector4& out) const; // element 0
	std::vector<std::string> uvSetNames() const;
	int polygonMaterial(int polygon) const; // element 0; -1 when none
	int shapeCount() const;                 // target shapes over every blend shape channel
	Node* node(size_t i = 0) const { return i < nodes.size() ? nodes[i] : nullptr; }

	// Splits every polygon into a fan of triangles; layer elements follow.
	void triangulate();
	bool isTriangleMesh() const;

private:
	bool elementValue(const LayerElement& el, int polygon, int corner, Vector4& out) const;
};

} // namespace fbx
