#pragma once

#include <cstdint>
#include <map>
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
    PropertyTable(const Element* properties, const PropertyTable* fallback);

    // The record for `name`, own first, then the template's; null when neither has it.
    const Element* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }

    std::string type(const std::string& name) const;           // e.g. "Color", "double", "KTime"
    bool getDouble(const std::string& name, double& out) const;
    bool getVector(const std::string& name, Vector4& out) const; // three values
    bool getInt(const std::string& name, int64_t& out) const;    // int, enum, bool, KTime
    bool getString(const std::string& name, std::string& out) const;

    double doubleOr(const std::string& name, double fallback) const;
    Vector4 vectorOr(const std::string& name, const Vector4& fallback) const;
    int64_t intOr(const std::string& name, int64_t fallback) const;
    std::string stringOr(const std::string& name, const std::string& fallback) const;

    const std::map<std::string, const Element*>& own() const { return own_; }

private:
    std::map<std::string, const Element*> own_;
    const PropertyTable* fallback_ = nullptr;
};

}  // namespace fbx
