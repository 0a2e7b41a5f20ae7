/*
 * Reads a mesh layer element record. The mapping mode says what each entry belongs to, and the
 * reference mode says whether values are reached through an index array. The value array is split
 * into fixed-width tuples, and the index array is read alongside it. validate checks both arrays
 * against the mesh's counts. slot then maps a control point, polygon vertex or polygon to a value
 * position, or to a raw index when the element has no values, as material elements do.
 */
#include "fbx/LayerElement.h"

#include <algorithm>
#include <cstdint>

namespace fbx {

MappingMode LayerElement::parseMapping(const std::string& s) {
	// Several spellings share ByControlPoint. Anything unrecognised becomes None, which validate
	// accepts and slot never resolves.
	if (s == "ByVertice" || s == "ByVertex" || s == "ByControlPoint") return MappingMode::ByControlPoint;
	if (s == "ByPolygonVertex") return MappingMode::ByPolygonVertex;
	if (s == "ByPolygon") return MappingMode::ByPolygon;
	if (s == "ByEdge") return MappingMode::ByEdge;
	if (s == "AllSame") return MappingMode::AllSame;
	return MappingMode::None;
}

ReferenceMode LayerElement::parseReference(const std::string& s) {
	if (s == "IndexToDirect") return ReferenceMode::IndexToDirect;
	if (s == "Index") return ReferenceMode::Index;
	// Unknown or absent strings fall back to Direct.
	return ReferenceMode::Direct;
}

bool LayerElement::read(const Element& e, const char* dataName, const char* indexName, int components,
                        std::string& error) {
	name = e.childString("Name");
	mapping = parseMapping(e.childString("MappingInformationType"));
	reference = parseReference(e.childString("ReferenceInformationType"));
	// A components value of zero or less skips the value array, leaving only indices.
	if (components > 0) {
		std::vector<double> converted;
		const std::vector<double>* array = e.childRealArray(dataName);
		// The stored double array is used without a copy when present. Otherwise the values are
		// converted into the local vector, which must outlive values.
		if (!array) array = &(converted = e.childReals(dataName));
		const std::vector<double>& values = *array;
		// A partial last tuple fails: 7 numbers with 3 components fail, while 6 give two tuples,
		// where direct[1][2] is values[5].
		if (values.size() % static_cast<size_t>(components) != 0) {
			error = std::string("layer element ") + e.name + " has " + std::to_string(values.size()) +
			        " numbers, not a multiple of " + std::to_string(components);
			return false;
		}
		direct.resize(values.size() / static_cast<size_t>(components));
		for (size_t i = 0; i < direct.size(); ++i)
			for (int c = 0; c < components; ++c)
				direct[i][c] = values[i * static_cast<size_t>(components) + static_cast<size_t>(c)];
	}
	std::vector<int64_t> convertedIdx;
	const std::vector<int64_t>* idxArray = e.childIntArray(indexName);
	if (!idxArray) idxArray = &(convertedIdx = e.childInts(indexName));
	const std::vector<int64_t>& idx = *idxArray;
	index.resize(idx.size());
	for (size_t i = 0; i < idx.size(); ++i) {
		// An index that does not fit in int fails the whole element instead of being clamped.
		if (idx[i] < INT32_MIN || idx[i] > INT32_MAX) {
			error = std::string("layer element ") + e.name + " has an index out of range";
			return false;
		}
		index[i] = static_cast<int>(idx[i]);
	}
	// Some writers state an index mode but write no index array: the values are then direct.
	if (components > 0 && reference != ReferenceMode::Direct && index.empty() && !direct.empty())
		reference = ReferenceMode::Direct;
	// The ReferenceMode::Direct reset above makes slot read values by position instead of through
	// the empty index array.
	return true;
}

bool LayerElement::validate(size_t controlPoints, size_t polygonVertices, size_t polygons, std::string& error,
                            bool isMaterial) const {
	// needed is the entry count the mapping requires of whichever array is read.
	size_t needed = 0;
	switch (mapping) {
		case MappingMode::None:
		case MappingMode::ByEdge:
			// None and ByEdge mappings are not checked.
			return true;
		case MappingMode::ByControlPoint:
			needed = controlPoints;
			break;
		case MappingMode::ByPolygonVertex:
			needed = polygonVertices;
			break;
		case MappingMode::ByPolygon:
			needed = polygons;
			break;
		case MappingMode::AllSame:
			needed = 1;
			break;
	}
	const std::string what = "layer element \"" + name + "\"";
	if (isMaterial) {
		// A material array of the wrong length is tolerated (users fall back to one material), and
		// so is an index past the node's materials (it draws without one). An index beyond any
		// material ID an exporter writes would only make users keep that many empty ranges.
		const int largest = largestIndex();
		// An empty index array gives -1, which always passes.
		if (largest > kMaxMaterialIndex) {
			error = what + " uses material " + std::to_string(largest) + ", beyond the largest material index " +
			        std::to_string(kMaxMaterialIndex);
			return false;
		}
		return true;
	}
	// Direct mode checks only the value count: 4 control points need at least 4 values.
	if (reference == ReferenceMode::Direct) {
		if (direct.size() < needed) {
			error = what + " has " + std::to_string(direct.size()) + " values, needs " + std::to_string(needed);
			return false;
		}
		return true;
	}
	if (index.size() < needed) {
		error = what + " has " + std::to_string(index.size()) + " indices, needs " + std::to_string(needed);
		return false;
	}
	// Each index must be -1 or point inside direct. -1 passes here, and slot turns it into -1.
	for (int i : index)
		if (i < -1 || i >= static_cast<int>(direct.size())) {
			error = what + " index " + std::to_string(i) + " is outside its " + std::to_string(direct.size()) +
			        " values";
			return false;
		}
	return true;
}

// Returns -1 when there are no indices.
int LayerElement::largestIndex() const {
	int largest = -1;
	for (int i : index) largest = std::max(largest, i);
	return largest;
}

// Returns -1 for None and ByEdge mappings, negative positions and anything out of range.
int LayerElement::slot(int controlPoint, int polygonVertex, int polygon) const {
	int pos = -1;
	switch (mapping) {
		case MappingMode::ByControlPoint:
			pos = controlPoint;
			break;
		case MappingMode::ByPolygonVertex:
			pos = polygonVertex;
			break;
		case MappingMode::ByPolygon:
			pos = polygon;
			break;
		case MappingMode::AllSame:
			pos = 0;
			break;
		default:
			return -1;
	}
	if (pos < 0) return -1;
	// The index array is used when the mode asks for it or when there are no values at all. With
	// ByPolygon, index {2, 0} and values present, polygon 0 gives slot 2.
	const bool viaIndex = direct.empty() || reference != ReferenceMode::Direct;
	if (viaIndex) {
		if (static_cast<size_t>(pos) >= index.size()) return -1;
		const int v = index[static_cast<size_t>(pos)];
		// Without values, the raw index is returned unchecked, so it can be -1 or any int.
		if (direct.empty()) return v; // material index
		return v >= 0 && static_cast<size_t>(v) < direct.size() ? v : -1;
	}
	// In direct mode the position itself is the value slot, if it is in range.
	return static_cast<size_t>(pos) < direct.size() ? pos : -1;
}

} // namespace fbx
