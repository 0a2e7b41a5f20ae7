/*
 * Looks up named "P" records of a properties element, falling back to another table when a name is
 * missing. The element is held through a shared pointer and indexed by name once, at construction.
 * The typed getters read the value that follows the name, type, label and flags fields. The ...Or
 * forms return a default whenever the getter fails.
 */
#include "fbx/PropertyTable.h"

namespace fbx {

namespace {
constexpr size_t kFirstValue = 4; // name, type, label, flags, then values
}

PropertyTable::PropertyTable(const Element* properties, const PropertyTable* fallback) : fallback_(fallback) {
	// The element is copied, so the pointers kept in own_ don't depend on the caller's element.
	if (properties) storage_ = std::make_shared<const Element>(*properties);
	index();
}

PropertyTable::PropertyTable(std::shared_ptr<const Element> properties, const PropertyTable* fallback)
    : storage_(std::move(properties)), fallback_(fallback) {
	index();
}

void PropertyTable::index() {
	if (!storage_) return;
	for (const Element& p : storage_->children) {
		// Records that are not P, have no fields, or whose first field is not a string are
		// skipped.
		if (p.name != "P" || p.properties.empty() || !p.properties[0].isString()) continue;
		own_.emplace(p.properties[0].asString(), &p); // the first record of a name wins
	}
}

const Element* PropertyTable::find(const std::string& name) const {
	auto it = own_.find(name);
	if (it != own_.end()) return it->second;
	// The table's own entries shadow the fallback's, and a chain of fallbacks is searched in turn.
	return fallback_ ? fallback_->find(name) : nullptr;
}

std::string PropertyTable::type(const std::string& name) const {
	const Element* p = find(name);
	return p ? p->stringAt(1) : std::string();
}

bool PropertyTable::getDouble(const std::string& name, double& out) const {
	const Element* p = find(name);
	const Property* v = p ? p->property(kFirstValue) : nullptr;
	if (!v || !v->isNumber()) return false;
	out = v->asDouble();
	return true;
}

bool PropertyTable::getVector(const std::string& name, Vector4& out) const {
	const Element* p = find(name);
	// A vector needs three numeric values after the four leading fields. Any missing or
	// non-numeric value fails the call and leaves out untouched; the fourth component is whatever
	// Vector4 defaults to.
	if (!p || p->properties.size() < kFirstValue + 3) return false;
	Vector4 v;
	for (int i = 0; i < 3; ++i) {
		const Property& q = p->properties[kFirstValue + i];
		if (!q.isNumber()) return false;
		v[i] = q.asDouble();
	}
	out = v;
	return true;
}

bool PropertyTable::getInt(const std::string& name, int64_t& out) const {
	const Element* p = find(name);
	const Property* v = p ? p->property(kFirstValue) : nullptr;
	// A double value is clamped to int64 by asInt.
	if (!v || !v->isNumber()) return false;
	out = v->asInt();
	return true;
}

bool PropertyTable::getString(const std::string& name, std::string& out) const {
	const Element* p = find(name);
	const Property* v = p ? p->property(kFirstValue) : nullptr;
	if (!v || !v->isString()) return false;
	out = v->asString();
	return true;
}

double PropertyTable::doubleOr(const std::string& name, double fallback) const {
	double v = fallback;
	return getDouble(name, v) ? v : fallback;
}

Vector4 PropertyTable::vectorOr(const std::string& name, const Vector4& fallback) const {
	Vector4 v = fallback;
	return getVector(name, v) ? v : fallback;
}

int64_t PropertyTable::intOr(const std::string& name, int64_t fallback) const {
	int64_t v = fallback;
	return getInt(name, v) ? v : fallback;
}

std::string PropertyTable::stringOr(const std::string& name, const std::string& fallback) const {
	std::string v;
	// Failure returns the given fallback rather than the empty local.
	return getString(name, v) ? v : fallback;
}

} // namespace fbx
