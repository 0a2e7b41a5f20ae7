/*
 * Parses an FBX file, ASCII or binary, into an element tree and then indexes it. Property
 * templates come from Definitions, objects keyed by id come from Objects, and links from
 * Connections are indexed from both ends. Each object keeps a raw pointer to its record in the
 * tree. releaseRecord and releaseRecords later empty those records to free memory, but ids, names
 * and property tables remain. Property tables take their Properties70 data out of the tree into
 * shared storage, so they outlive the emptied records.
 */
#include "fbx/Document.h"

#include <memory>

#include "fbx/AsciiParser.h"

namespace fbx {

bool Document::load(const uint8_t* data, size_t size, const ParseLimits& limits) {
	// Binary magic wins. Only data without it that also looks like text goes to the ASCII parser.
	ascii_ = !BinaryParser::hasBinaryMagic(data, size) && AsciiParser::looksLikeAscii(data, size);
	// Both parsers share this path. Version data is kept even when parsing fails, but the tree is
	// reset so no partial document remains.
	const auto parseWith = [&](auto&& parser) {
		const bool parsed = parser.parse(data, size, root_);
		version_ = parser.version();
		versionRefused_ = parser.versionRefused();
		if (!parsed) {
			error_ = parser.error();
			root_ = Element();
		}
		return parsed;
	};
	if (!(ascii_ ? parseWith(AsciiParser(limits)) : parseWith(BinaryParser(limits)))) return false;
	// Templates must be read before objects so that each object's table can take its type's
	// template as fallback.
	readTemplates();
	if (!readObjects()) return false;
	readConnections();
	return true;
}

namespace {

// Moves a record's "Properties70" child out of the tree into storage its tables share.
std::shared_ptr<const Element> takeProperties(Element& record) {
	for (Element& c : record.children)
		if (c.name == "Properties70") {
			// The moved-from child is reset to an empty element in place. This keeps the children
			// vector the same size, so pointers to sibling records stay valid. Only the first
			// Properties70 child is taken.
			auto taken = std::make_shared<const Element>(std::move(c));
			c = Element();
			return taken;
		}
	return nullptr;
}

} // namespace

void Document::readTemplates() {
	for (Element& defs : root_.children) {
		if (defs.name != "Definitions") continue;
		for (Element& type : defs.children) {
			if (type.name != "ObjectType") continue;
			for (Element& tmpl : type.children)
				if (tmpl.name == "PropertyTemplate") {
					// Only the first PropertyTemplate of each ObjectType and only the first
					// Definitions section count. emplace keeps the earlier template if a type name
					// repeats.
					templates_.emplace(type.stringAt(0), PropertyTable(takeProperties(tmpl), nullptr));
					break;
				}
		}
		break;
	}
}

// Swapping with empty vectors releases their capacity, which clear would keep. Out-of-range
// indices and records already released are ignored.
void Document::releaseRecord(size_t objectIndex) {
	if (objectIndex >= objects_.size() || !objects_[objectIndex].element) return;
	// The record lives in root_, which this document owns.
	Element& e = const_cast<Element&>(*objects_[objectIndex].element);
	std::vector<Element>().swap(e.children);
	std::vector<Property>().swap(e.properties);
	objects_[objectIndex].element = nullptr;
}

void Document::releaseRecords() {
	// Every object pointer is cleared because it would dangle once its section is replaced below.
	for (Object& o : objects_) o.element = nullptr;
	for (Element& e : root_.children)
		if (e.name == "Objects" || e.name == "Connections") {
			Element emptied;
			emptied.name = e.name;
			e = std::move(emptied);
		}
}

bool Document::readObjects() {
	Element* objs = nullptr;
	for (Element& e : root_.children)
		if (e.name == "Objects") {
			objs = &e;
			break;
		}
	if (!objs) return true;
	objects_.reserve(objs->children.size());
	for (Element& e : objs->children) {
		const Property* idProp = e.property(0);
		// Records without an integer first property have no id and are skipped.
		if (!idProp || !idProp->isInteger()) continue;
		Object o;
		o.id = idProp->asInt();
		o.type = e.name;
		const std::string full = e.stringAt(1);
		// Binary names hold the object name first and the class after this two-byte separator.
		const size_t sep = full.find(std::string("\0\x01", 2));
		if (sep == std::string::npos) {
			// ASCII-style "Class::Name" as some writers use it in binary files too.
			const size_t colons = full.find("::");
			// Without a separator or colons, the whole string is the name and the class stays
			// empty.
			o.name = colons == std::string::npos ? full : full.substr(colons + 2);
			if (colons != std::string::npos) o.className = full.substr(0, colons);
		} else {
			o.name = full.substr(0, sep);
			o.className = full.substr(sep + 2);
		}
		o.subclass = e.stringAt(2);
		o.element = &e;
		// The properties move out of the tree, so that it can be freed once the scene is built.
		o.properties = PropertyTable(takeProperties(e), propertyTemplate(e.name));
		// A duplicate id fails the whole load. The stored index is the position the object is
		// about to take in objects_.
		if (!byId_.emplace(o.id, objects_.size()).second) {
			error_ = "two objects share the id " + std::to_string(o.id);
			return false;
		}
		objects_.push_back(std::move(o));
	}
	return true;
}

void Document::readConnections() {
	const Element* conns = section("Connections");
	if (!conns) return;
	for (const Element* c : conns->childrenNamed("C")) {
		const Property* a = c->property(1);
		const Property* b = c->property(2);
		// Property 0 is the link kind, and properties 1 and 2 are the source and destination ids.
		// Links whose ids are not integers are dropped.
		if (!a || !b || !a->isInteger() || !b->isInteger()) continue;
		Connection k;
		k.source = a->asInt();
		k.destination = b->asInt();
		const std::string kind = c->stringAt(0);
		// Only OP and PP links carry a property name, taken from property 3.
		if (kind == "OP" || kind == "PP") k.property = c->stringAt(3);
		if (k.source == k.destination) continue; // an object is never its own parent
		// Both maps store indexes into connections_ rather than pointers, so they stay valid as
		// the vector grows.
		bySource_[k.source].push_back(connections_.size());
		byDestination_[k.destination].push_back(connections_.size());
		connections_.push_back(std::move(k));
	}
}

const Object* Document::object(int64_t id) const {
	auto it = byId_.find(id);
	return it == byId_.end() ? nullptr : &objects_[it->second];
}

// Collects links arriving at id, in file order. destinationsOf does the same for links leaving id.
std::vector<const Connection*> Document::sourcesOf(int64_t id) const {
	std::vector<const Connection*> out;
	auto it = byDestination_.find(id);
	if (it != byDestination_.end())
		for (size_t i : it->second) out.push_back(&connections_[i]);
	return out;
}

std::vector<const Connection*> Document::destinationsOf(int64_t id) const {
	std::vector<const Connection*> out;
	auto it = bySource_.find(id);
	if (it != bySource_.end())
		for (size_t i : it->second) out.push_back(&connections_[i]);
	return out;
}

// Returns nullptr when Definitions gave no template for this type.
const PropertyTable* Document::propertyTemplate(const std::string& objectType) const {
	auto it = templates_.find(objectType);
	return it == templates_.end() ? nullptr : &it->second;
}

} // namespace fbx
