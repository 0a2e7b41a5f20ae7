/*
 * Holds a polygon mesh read from a geometry record: control points, the polygon corners stored
 * flat with a start offset per polygon, and normal, UV and material layer elements. read fills
 * these and checks that the corner list closes every polygon. validate then checks every index
 * against the counts. Queries go corner by corner through polygonVertexIndex, which turns a
 * polygon and corner into a position in the flat list, and layer values are looked up from that
 * position. triangulate rewrites the corner lists as fans and re-maps the layer elements so their
 * per-corner and per-polygon data still line up.
 */
#include "fbx/Mesh.h"

#include <cstdint>

#include "fbx/BlendShape.h"
#include "fbx/BlendShapeChannel.h"

namespace fbx {

namespace {

// Re-maps a layer element after polygons were split: `corner` and `polygon` give, for each new
// corner and new polygon, the old one.
void remap(LayerElement& el, const std::vector<int>& corner, const std::vector<int>& polygon) {
	// Only per-corner and per-polygon data follow the new numbering. Elements in any other mapping
	// mode don't index by corner or polygon, so they are left as they are.
	const std::vector<int>* from = nullptr;
	if (el.mapping == MappingMode::ByPolygonVertex)
		from = &corner;
	else if (el.mapping == MappingMode::ByPolygon)
		from = &polygon;
	else
		return;
	// When values are reached through the index array, only the index is rebuilt and the value
	// array is left unchanged; otherwise the values themselves are copied in the new order. An old
	// position past the end gives -1 in the index case and a default Vector4 in the direct case.
	const bool viaIndex = el.direct.empty() || el.reference != ReferenceMode::Direct;
	if (viaIndex) {
		std::vector<int> idx;
		idx.reserve(from->size());
		for (int old : *from)
			idx.push_back(static_cast<size_t>(old) < el.index.size() ? el.index[static_cast<size_t>(old)] : -1);
		el.index.swap(idx);
	} else {
		std::vector<Vector4> values;
		values.reserve(from->size());
		for (int old : *from)
			values.push_back(static_cast<size_t>(old) < el.direct.size() ? el.direct[static_cast<size_t>(old)]
			                                                             : Vector4());
		el.direct.swap(values);
	}
}

} // namespace

// Vertices may come as a real array or be converted from whatever numbers the record holds. In the
// second case `converted` keeps the copy alive while v refers to it.
bool Mesh::read(const Element& e, std::string& error) {
	std::vector<double> converted;
	const std::vector<double>* array = e.childRealArray("Vertices");
	if (!array) array = &(converted = e.childReals("Vertices"));
	const std::vector<double>& v = *array;
	// There are three numbers per control point, so 9 numbers give 3 points and 10 are rejected.
	// The fourth component of each point is set to 1.
	if (v.size() % 3 != 0) {
		error = "mesh " + std::to_string(id) + " has " + std::to_string(v.size()) +
		        " vertex numbers, not a multiple of 3";
		return false;
	}
	controlPoints.resize(v.size() / 3);
	for (size_t i = 0; i < controlPoints.size(); ++i) controlPoints[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2], 1.0};

	std::vector<int64_t> convertedIdx;
	const std::vector<int64_t>* idxArray = e.childIntArray("PolygonVertexIndex");
	if (!idxArray) idxArray = &(convertedIdx = e.childInts("PolygonVertexIndex"));
	const std::vector<int64_t>& pvi = *idxArray;
	polygonVertices.clear();
	// polygonStarts begins at 0 and gains one entry per closed polygon, so polygon p spans
	// [polygonStarts[p], polygonStarts[p+1]). For example, the raw list 0, 1, -3, 2, 3, -1 gives
	// corners 0,1,2,2,3,0 and starts 0,3,6.
	polygonStarts.assign(1, 0);
	polygonVertices.reserve(pvi.size());
	for (int64_t raw : pvi) {
		// A negative entry closes its polygon and stands for the bitwise complement.
		const bool last = raw < 0;
		const int64_t idx = last ? ~raw : raw;
		// The complement of a negative entry is never negative, so only the upper bound needs a
		// check before narrowing to int.
		if (idx > INT32_MAX) {
			error = "mesh " + std::to_string(id) + " has a polygon vertex index out of range";
			return false;
		}
		polygonVertices.push_back(static_cast<int>(idx));
		if (last) polygonStarts.push_back(static_cast<int>(polygonVertices.size()));
	}
	// Corners after the last negative entry belong to no polygon and make the record invalid.
	if (polygonStarts.back() != static_cast<int>(polygonVertices.size())) {
		error = "mesh " + std::to_string(id) + " has a last polygon that is never closed";
		return false;
	}

	// Layer elements that hold nothing are left out, as exporters write them for unused layers.
	for (const Element& child : e.children) {
		LayerElement el;
		if (child.name == "LayerElementNormal") {
			if (!el.read(child, "Normals", "NormalsIndex", 3, error)) return false;
			if (!el.direct.empty()) normals.push_back(std::move(el));
		} else if (child.name == "LayerElementUV") {
			if (!el.read(child, "UV", "UVIndex", 2, error)) return false;
			if (!el.direct.empty()) uvs.push_back(std::move(el));
		} else if (child.name == "LayerElementMaterial") {
			// Material layers carry only an index and are always treated as indexed. A material
			// layer with an empty index is dropped.
			if (!el.read(child, "", "Materials", 0, error)) return false;
			el.reference = ReferenceMode::IndexToDirect;
			if (!el.index.empty()) materials.push_back(std::move(el));
		}
	}
	return true;
}

bool Mesh::validate(std::string& error) const {
	const std::string what = "mesh " + std::to_string(id) + " (" + name + ")";
	// Every corner must name an existing control point. Layer elements are then checked against
	// the counts of control points, corners and polygons, and each comma expression sets error and
	// returns false in one statement.
	for (int idx : polygonVertices)
		if (idx < 0 || static_cast<size_t>(idx) >= controlPoints.size()) {
			error = what + ": polygon vertex " + std::to_string(idx) + " outside its " +
			        std::to_string(controlPoints.size()) + " control points";
			return false;
		}
	const size_t cp = controlPoints.size(), pv = polygonVertices.size(), pc = static_cast<size_t>(polygonCount());
	std::string why;
	for (const LayerElement& el : normals)
		if (!el.validate(cp, pv, pc, why)) return error = what + ": " + why, false;
	for (const LayerElement& el : uvs)
		if (!el.validate(cp, pv, pc, why)) return error = what + ": " + why, false;
	for (const LayerElement& el : materials)
		if (!el.validate(cp, pv, pc, why, true)) return error = what + ": " + why, false;
	return true;
}

// An out-of-range polygon has size 0, which also makes the corner checks that call this fail for
// it.
int Mesh::polygonSize(int polygon) const {
	if (polygon < 0 || polygon >= polygonCount()) return 0;
	return polygonStarts[static_cast<size_t>(polygon) + 1] - polygonStarts[static_cast<size_t>(polygon)];
}

int Mesh::polygonVertexIndex(int polygon, int corner) const {
	// Gives the corner's position in polygonVertices, or -1 when the polygon or the corner is out
	// of range.
	if (corner < 0 || corner >= polygonSize(polygon)) return -1;
	return polygonStarts[static_cast<size_t>(polygon)] + corner;
}

int Mesh::polygonVertex(int polygon, int corner) const {
	const int pv = polygonVertexIndex(polygon, corner);
	return pv < 0 ? -1 : polygonVertices[static_cast<size_t>(pv)];
}

bool Mesh::elementValue(const LayerElement& el, int polygon, int corner, Vector4& out) const {
	const int pv = polygonVertexIndex(polygon, corner);
	if (pv < 0) return false;
	// The layer element picks its value slot from the control point, the corner position and the
	// polygon. The slot is checked against the value array before use.
	const int s = el.slot(polygonVertices[static_cast<size_t>(pv)], pv, polygon);
	if (s < 0 || static_cast<size_t>(s) >= el.direct.size()) return false;
	out = el.direct[static_cast<size_t>(s)];
	return true;
}

bool Mesh::polygonVertexNormal(int polygon, int corner, Vector4& out) const {
	// Only the first normal layer is consulted.
	return !normals.empty() && elementValue(normals[0], polygon, corner, out);
}

bool Mesh::polygonVertexUV(int polygon, int corner, const std::string& uvSet, Vector4& out) const {
	for (const LayerElement& el : uvs)
		if (el.name == uvSet) return elementValue(el, polygon, corner, out);
	return false;
}

bool Mesh::controlPointNormal(int controlPoint, Vector4& out) const {
	if (normals.empty() || controlPoint < 0 || static_cast<size_t>(controlPoint) >= controlPoints.size()) return false;
	// slot is asked with -1 for the corner and the polygon, because only the control point is
	// known here.
	const int s = normals[0].slot(controlPoint, -1, -1);
	if (s < 0 || static_cast<size_t>(s) >= normals[0].direct.size()) return false;
	out = normals[0].direct[static_cast<size_t>(s)];
	return true;
}

std::vector<std::string> Mesh::uvSetNames() const {
	std::vector<std::string> out;
	for (const LayerElement& el : uvs) out.push_back(el.name);
	return out;
}

int Mesh::polygonMaterial(int polygon) const {
	if (materials.empty() || polygon < 0 || polygon >= polygonCount()) return -1;
	// Gives -1 when there is no material layer or the polygon is out of range; otherwise it gives
	// whatever the first material layer's slot returns.
	return materials[0].slot(-1, -1, polygon);
}

int Mesh::shapeCount() const {
	// Counts shape targets over every channel of every attached blend shape.
	int n = 0;
	for (const BlendShape* b : blendShapes)
		for (const BlendShapeChannel* c : b->channels) n += static_cast<int>(c->targets.size());
	return n;
}

bool Mesh::isTriangleMesh() const {
	// A mesh with no polygons counts as a triangle mesh.
	for (int p = 0; p < polygonCount(); ++p)
		if (polygonSize(p) != 3) return false;
	return true;
}

void Mesh::triangulate() {
	if (isTriangleMesh()) return;
	std::vector<int> newVertices, newStarts{0}, oldCorner, oldPolygon;
	// Each polygon of n corners becomes n-2 triangles fanned from its first corner, so a quad
	// a,b,c,d gives (a,b,c) and (a,c,d). Polygons with fewer than 3 corners give no triangles and
	// drop out. oldCorner and oldPolygon record, for each new corner and triangle, where it came
	// from.
	for (int p = 0; p < polygonCount(); ++p) {
		const int n = polygonSize(p);
		const int base = polygonStarts[static_cast<size_t>(p)];
		for (int k = 1; k + 1 < n; ++k) {
			for (int c : {0, k, k + 1}) {
				newVertices.push_back(polygonVertices[static_cast<size_t>(base + c)]);
				oldCorner.push_back(base + c);
			}
			newStarts.push_back(static_cast<int>(newVertices.size()));
			oldPolygon.push_back(p);
		}
	}
	// Layer elements are re-mapped before the corner lists are swapped, while both numberings
	// still exist.
	for (auto* list : {&normals, &uvs, &materials})
		for (LayerElement& el : *list) remap(el, oldCorner, oldPolygon);
	polygonVertices.swap(newVertices);
	polygonStarts.swap(newStarts);
}

} // namespace fbx
