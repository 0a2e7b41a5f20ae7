/*
 * Reads a skin cluster: its link mode, the control point indices it moves with one weight each,
 * and its bind matrices. The mesh's Transform matrix is then turned into global space by
 * multiplying it with TransformLink.
 */
#include "fbx/Cluster.h"

#include <cstdint>

namespace fbx {

namespace {

// Reads a matrix child given as 16 numbers by rows. A missing child is not an error and only
// clears present; any other count fails.
bool readMatrix(const Element& e, const char* name, AMatrix& out, bool& present, std::string& error) {
	const std::vector<double> v = e.childReals(name);
	present = !v.empty();
	if (!present) return true;
	if (v.size() != 16) {
		error = std::string("cluster matrix ") + name + " has " + std::to_string(v.size()) + " numbers, not 16";
		return false;
	}
	out = AMatrix::fromRows(v.data());
	return true;
}

} // namespace

// Unknown or empty mode strings fall back to Normalize.
LinkMode Cluster::parseLinkMode(const std::string& s) {
	if (s == "Additive") return LinkMode::Additive;
	if (s == "Total1" || s == "TotalOne") return LinkMode::TotalOne;
	return LinkMode::Normalize;
}

bool Cluster::read(const Element& e, std::string& error) {
	// Mode is looked up first, and LinkMode is the fallback name.
	linkMode = parseLinkMode(e.childString("Mode", e.childString("LinkMode")));
	const std::vector<int64_t> idx = e.childInts("Indexes");
	weights = e.childReals("Weights");
	// Indices and weights are paired by position, so their counts must match.
	if (idx.size() != weights.size()) {
		error = "cluster " + std::to_string(id) + " has " + std::to_string(idx.size()) + " indices but " +
		        std::to_string(weights.size()) + " weights";
		return false;
	}
	indices.resize(idx.size());
	for (size_t i = 0; i < idx.size(); ++i)
		indices[i] = idx[i] < 0 || idx[i] > INT32_MAX ? -1 : static_cast<int>(idx[i]);
	bool present = false;
	// present is not checked here. A missing matrix leaves that member unchanged, and the product
	// below still uses it.
	if (!readMatrix(e, "Transform", transform, present, error)) return false;
	if (!readMatrix(e, "TransformLink", transformLink, present, error)) return false;
	// Files keep the mesh's bind matrix in the bone's space; as a global matrix it is the link
	// matrix times that.
	transform = transformLink * transform;
	// Only this last matrix records whether it was present.
	return readMatrix(e, "TransformAssociateModel", transformAssociateModel, hasAssociateModelMatrix, error);
}

} // namespace fbx
