#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "fbx/Element.h"
#include "fbx/Vector4.h"

namespace fbx {

// An object's typed properties (its "Properties70" records: name, type, label, flags, values),
// falling back to the object type's template from the Definitions section.
class PropertyTable {
public:
	PropertyTable() = default;
	// `properties` may be null (no own properties); `fallback` may be null (no template).
	// The table keeps its own copy of the records.
	PropertyTable(const Element* properties, const PropertyTable* fallback);
	// Takes over records already moved out of the file's tree (shared between copies).
	PropertyTable(std::shared_ptr<const Element> properties, const PropertyTable* fallback);

	// The record for `name`, own first, then the template's; null when neither has it.
	const Element* find(const std::string& name) const;
	bool has(const std::string& name) const { return find(name) != nullptr; }

	std::string type(const std::string& name) const; // e.g. "Color", "double", "KTime"
	bool getDouble(const std::string& name, double& out) const;
	bool getVector(const std::string& name, Vector4& out) const; // three values
	bool getInt(const std::string& name, int64_t& out) const;    // int, enum, bool, KTime
	bool getString(const std::string& name, std::string& out) const;

	double doubleOr(const std::string& name, double fallback) const;
	Vector4 vectorOr(const std::string& name, const Vector4& fallback) const;
	int64_t intOr(const std::string& name, int64_t fallback) const;
	std::string stringOr(const std::string& name, const std::string& fallback) const;

	const std::map<std::string, const Element*>& own() const { return own_; }
	// The own "Properties70" record with its "P" children in file order; null when none.
	const Element* element() const { return storage_.get(); }

private:
	void index();

	std::shared_ptr<const Element> storage_;
	std::map<std::string, const Element*> own_;
	const PropertyTable* fallback_ = nullptr;
};

} // namespace fbx
