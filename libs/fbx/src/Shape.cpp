/*
 * Reads a sparse shape in which each index names a base-mesh control point and the matching offset
 * triple moves it, with normals optional. read fills indices and offsets; validate and
 * controlPoints then use them against the base mesh.
 */
#include "fbx/Shape.h"

#include <cstdint>

#include "fbx/Mesh.h"

namespace fbx {

namespace {

// Groups a flat list into xyz vectors with w set to 0. Six numbers give two vectors, and a
// trailing one or two numbers are dropped.
std::vector<Vector4> triples(const std::vector<double>& v) {
	std::vector<Vector4> out(v.size() / 3);
	for (size_t i = 0; i < out.size(); ++i) out[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2], 0.0};
	return out;
}

} // namespace

bool Shape::read(const Element& e, std::string& error) {
	const std::vector<int64_t> idx = e.childInts("Indexes");
	const std::vector<double> v = e.childReals("Vertices");
	const std::vector<double> n = e.childReals("Normals");
	// Three numbers are required per index, and normals, when present, must match the offsets in
	// count.
	if (v.size() != idx.size() * 3 || (!n.empty() && n.size() != v.size())) {
		error = "shape " + std::to_string(id) + " has " + std::to_string(idx.size()) + " indices but " +
		        std::to_string(v.size()) + " offset numbers";
		return false;
	}
	indices.resize(idx.size());
	// Indices outside 0..INT32_MAX become -1 so the narrowing cannot wrap, and validate then
	// rejects them.
	for (size_t i = 0; i < idx.size(); ++i)
		indices[i] = idx[i] < 0 || idx[i] > INT32_MAX ? -1 : static_cast<int>(idx[i]);
	offsets = triples(v);
	normals = triples(n);
	return true;
}

bool Shape::validate(size_t baseControlPoints, std::string& error) const {
	for (int i : indices)
		if (i < 0 || static_cast<size_t>(i) >= baseControlPoints) {
			error = "shape " + std::to_string(id) + " (" + name + ") moves control point " + std::to_string(i) +
			        " of " + std::to_string(baseControlPoints);
			return false;
		}
	return true;
}

std::vector<Vector4> Shape::controlPoints(const Mesh& base) const {
	std::vector<Vector4> points = base.controlPoints;
	for (size_t i = 0; i < indices.size(); ++i) {
		const int k = indices[i];
		// Skipping bad indices leaves those base points unmoved.
		if (k < 0 || static_cast<size_t>(k) >= points.size()) continue;
		points[static_cast<size_t>(k)] += offsets[i];
	}
	return points;
}

} // namespace fbx
