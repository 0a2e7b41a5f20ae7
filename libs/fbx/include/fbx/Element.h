#pragma once

#include <string>
#include <vector>

#include "fbx/Property.h"

namespace fbx {

// One record of the file's node tree: a name, its property list and its child records.
class Element {
public:
	std::string name;
	std::vector<Property> properties;
	std::vector<Element> children;

	const Element* child(const std::string& childName) const; // first, or null
	std::vector<const Element*> childrenNamed(const std::string& childName) const;
	const Property* property(size_t index) const; // null when absent

	// Typed reads of property `index`, with a fallback for a missing or mistyped value.
	std::string stringAt(size_t index, const std::string& fallback = "") const;
	int64_t intAt(size_t index, int64_t fallback = 0) const;
	double doubleAt(size_t index, double fallback = 0.0) const;
	// Convenience for "Child: value" records.
	std::string childString(const std::string& childName, const std::string& fallback = "") const;
	int64_t childInt(const std::string& childName, int64_t fallback = 0) const;
	double childDouble(const std::string& childName, double fallback = 0.0) const;
	// The first property of the named child as a numeric array (empty when missing).
	std::vector<double> childReals(const std::string& childName) const;
	std::vector<int64_t> childInts(const std::string& childName) const;
	// The named child's array without a copy, when it is stored as doubles (d) / 64-bit integers
	// (l); null otherwise (the copying reads above convert any array).
	const std::vector<double>* childRealArray(const std::string& childName) const;
	const std::vector<int64_t>* childIntArray(const std::string& childName) const;
};

} // namespace fbx
