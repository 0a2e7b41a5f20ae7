/*
 * Lookup helpers over a parsed record tree. They find children by name and read a record's
 * positional properties as strings, integers, doubles or arrays. A fallback is returned when a
 * property is absent or of the wrong kind. The child helpers combine both steps, reading property
 * 0 of the first child with a given name. Returned pointers point into the element's own vectors
 * and hold only while those vectors are unchanged.
 */
#include "fbx/Element.h"

namespace fbx {

const Element* Element::child(const std::string& childName) const {
	// Only the first match is returned; later children of the same name are never reached.
	for (const Element& c : children)
		if (c.name == childName) return &c;
	return nullptr;
}

std::vector<const Element*> Element::childrenNamed(const std::string& childName) const {
	std::vector<const Element*> out;
	for (const Element& c : children)
		if (c.name == childName) out.push_back(&c);
	return out;
}

const Property* Element::property(size_t index) const {
	return index < properties.size() ? &properties[index] : nullptr;
}

std::string Element::stringAt(size_t index, const std::string& fallback) const {
	const Property* p = property(index);
	// A property of another kind gives the fallback and is not converted; a number at this index
	// returns fallback.
	return p && p->isString() ? p->asString() : fallback;
}

int64_t Element::intAt(size_t index, int64_t fallback) const {
	const Property* p = property(index);
	// Any property that isNumber accepts is converted through asInt.
	return p && p->isNumber() ? p->asInt() : fallback;
}

double Element::doubleAt(size_t index, double fallback) const {
	const Property* p = property(index);
	return p && p->isNumber() ? p->asDouble() : fallback;
}

std::string Element::childString(const std::string& childName, const std::string& fallback) const {
	const Element* c = child(childName);
	return c ? c->stringAt(0, fallback) : fallback;
}

int64_t Element::childInt(const std::string& childName, int64_t fallback) const {
	const Element* c = child(childName);
	return c ? c->intAt(0, fallback) : fallback;
}

double Element::childDouble(const std::string& childName, double fallback) const {
	const Element* c = child(childName);
	return c ? c->doubleAt(0, fallback) : fallback;
}

std::vector<double> Element::childReals(const std::string& childName) const {
	const Element* c = child(childName);
	if (!c || c->properties.empty()) return {};
	const Property& p = c->properties[0];
	// An array at property 0 is converted whole. Otherwise every numeric property of the child is
	// gathered and the others skipped, so a child holding 1, "x", 2 gives {1, 2}.
	if (p.isArray()) return p.toReals();
	// Some writers spell short arrays as a run of scalars.
	std::vector<double> out;
	for (const Property& q : c->properties)
		if (q.isNumber()) out.push_back(q.asDouble());
	return out;
}

std::vector<int64_t> Element::childInts(const std::string& childName) const {
	const Element* c = child(childName);
	if (!c || c->properties.empty()) return {};
	const Property& p = c->properties[0];
	if (p.isArray()) return p.toInts();
	std::vector<int64_t> out;
	for (const Property& q : c->properties)
		if (q.isNumber()) out.push_back(q.asInt());
	return out;
}

const std::vector<double>* Element::childRealArray(const std::string& childName) const {
	const Element* c = child(childName);
	if (!c || c->properties.empty()) return nullptr;
	const Property& p = c->properties[0];
	// Returns the stored array itself, without a copy, only when it is already of code 'd'.
	// Otherwise it returns nullptr, and callers convert with childReals.
	return p.code() == 'd' ? &p.reals() : nullptr;
}

const std::vector<int64_t>* Element::childIntArray(const std::string& childName) const {
	const Element* c = child(childName);
	if (!c || c->properties.empty()) return nullptr;
	const Property& p = c->properties[0];
	// Same as childRealArray, for arrays of code 'l'.
	return p.code() == 'l' ? &p.ints() : nullptr;
}

} // namespace fbx
