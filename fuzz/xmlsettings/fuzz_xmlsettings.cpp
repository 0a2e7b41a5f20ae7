// Feeds arbitrary bytes to ofxXmlSettings as a settings file and then reads, walks and rewrites
// whatever it accepted the way the program's settings code does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ofxXmlBounds.h"
#include "ofxXmlSettings.h"

namespace {

void walk(ofxXmlSettings& xml, const std::string& name, int depth) {
	const int count = xml.getNumTags(name);
	for (int i = 0; i < count && i < 8; ++i) {
		(void)xml.getValue(name, 0, i);
		(void)xml.getValue(name, 0.0, i);
		(void)xml.getValue(name, std::string(), i);
		std::vector<std::string> attributes;
		xml.getAttributeNames(name, attributes, i);
		for (const auto& a : attributes) {
			(void)xml.getAttribute(name, a, 0, i);
			(void)xml.getAttribute(name, a, 0.0, i);
		}
		if (depth < 8 && xml.pushTag(name, i)) {
			if (TiXmlElement* child = xml.doc.RootElement()) walk(xml, child->ValueStr(), depth + 1);
			walk(xml, name, depth + 1);
			xml.popTag();
		}
	}
}

// The bound in front of TinyXML must hold for what TinyXML builds; counted without recursion.
void checkDepth(const TiXmlNode* root) {
	std::vector<std::pair<const TiXmlNode*, int>> todo{{root, 0}};
	while (!todo.empty()) {
		const auto [node, depth] = todo.back();
		todo.pop_back();
		if (depth > ofxXmlBounds::kMaxDepth + 1) std::abort();
		for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) todo.push_back({c, depth + 1});
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	const std::string text(reinterpret_cast<const char*>(data), size);
	ofxXmlSettings xml;
	const bool loaded = xml.loadFromBuffer(text);
	checkDepth(&xml.doc);
	if (!loaded) return 0;
	for (TiXmlElement* e = xml.doc.RootElement(); e; e = e->NextSiblingElement()) walk(xml, e->ValueStr(), 0);
	if (TiXmlElement* root = xml.doc.RootElement()) {
		const std::string path = root->ValueStr() + ":a:b";
		xml.setValue(path, 1.5, 1);
		xml.addValue(path, std::string("x<y"));
		xml.setAttribute(root->ValueStr(), "k", 2, 0);
		xml.removeTag(root->ValueStr(), 0);
	}
	std::string out;
	xml.copyXmlToString(out);
	ofxXmlSettings again;
	again.loadFromBuffer(out);
	return 0;
}
