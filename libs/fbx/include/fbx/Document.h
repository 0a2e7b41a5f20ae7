#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/BinaryParser.h"
#include "fbx/Element.h"
#include "fbx/ParseLimits.h"
#include "fbx/PropertyTable.h"

namespace fbx {

// One entry of the Objects section.
struct Object {
	int64_t id = 0;
	std::string type;                 // record name: "Model", "Geometry", "Deformer", "Material", ...
	std::string name;                 // the object's name (before the "\0\1Class" suffix)
	std::string className;            // the suffix, e.g. "Model", "SubDeformer"
	std::string subclass;             // third property: "Mesh", "LimbNode", "Skin", "Cluster", ...
	const Element* element = nullptr; // the object's record; null once the records are released
	PropertyTable properties;
};

// One "C" record: `source` is connected to `destination`, optionally to one of its properties
// ("OP": e.g. a texture to a material's "DiffuseColor", a curve node to "Lcl Translation").
struct Connection {
	int64_t source = 0;
	int64_t destination = 0;
	std::string property; // empty for object-to-object connections
};

// The file as objects and connections, with the property templates of the Definitions section.
// Binary and ASCII FBX 7.x files give the same document.
class Document {
public:
	Document() = default;
	Document(const Document&) = delete;
	Document& operator=(const Document&) = delete;

	[[nodiscard]] bool load(const uint8_t* data, size_t size, const ParseLimits& limits = {});
	const std::string& error() const { return error_; }
	// Frees the Objects and Connections records once a scene is built from them (the objects'
	// own properties stay, as do the small sections: header, settings, definitions, takes).
	void releaseRecords();
	// Frees one object's record early (its element becomes null).
	void releaseRecord(size_t objectIndex);

	// The file's version (7400 for 7.4), also when it was refused for it.
	uint32_t version() const { return version_; }
	// True when the load failed for the file's version.
	bool versionRefused() const { return versionRefused_; }
	bool isAscii() const { return ascii_; }
	const Element& root() const { return root_; }
	const Element* section(const std::string& name) const { return root_.child(name); }

	const std::vector<Object>& objects() const { return objects_; }
	const Object* object(int64_t id) const;
	// Connections in file order: those whose destination is `id`, and those whose source is `id`.
	std::vector<const Connection*> sourcesOf(int64_t id) const;
	std::vector<const Connection*> destinationsOf(int64_t id) const;
	const std::vector<Connection>& connections() const { return connections_; }
	// The property template of an object type ("Model", "Material", ...); null when none.
	const PropertyTable* propertyTemplate(const std::string& objectType) const;

private:
	void readTemplates();
	bool readObjects();
	void readConnections();

	Element root_;
	uint32_t version_ = 0;
	bool versionRefused_ = false;
	bool ascii_ = false;
	std::string error_;
	std::map<std::string, PropertyTable> templates_;
	std::vector<Object> objects_;
	std::unordered_map<int64_t, size_t> byId_;
	std::vector<Connection> connections_;
	std::unordered_map<int64_t, std::vector<size_t>> bySource_, byDestination_;
};

} // namespace fbx
