/*
 * Keeps settings in a TinyXML document, with a current element that pushTag and popTag move and a
 * push level that counts the moves. Loading reads through ofSafeFile, turns CR and CRLF into LF,
 * and runs ofxXmlBounds::check before TinyXML parses anything. Saving prints to memory and hands
 * the text to ofSafeFile::write, after first keeping aside a file the last load found but could
 * not read. Colon paths resolve from the current element through find and nthChild, which cache
 * sibling positions and child counts per parent. Those caches hold raw element pointers, so every
 * removal or replacement of nodes clears them first.
 */
#include "ofxXmlSettings.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "ofLog.h"
#include "ofSafeFile.h"
#include "ofUtils.h"
#include "ofxXmlBounds.h"

namespace {

// Empty parts are dropped, so "a::b:" gives {"a","b"}, and "" or ":" gives nothing; every caller
// treats an empty result as no tag and does nothing.
std::vector<std::string> segments(const std::string& tag) {
	std::vector<std::string> out;
	std::string::size_type start = 0;
	while (start <= tag.size()) {
		const auto end = tag.find(':', start);
		const std::string part = tag.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (!part.empty()) out.push_back(part);
		if (end == std::string::npos) break;
		start = end + 1;
	}
	return out;
}

// snprintf cuts output at 511 characters; with "%f" even the largest double prints about 316
// characters, and 0.5 prints as "0.500000".
std::string decimals(double value, const char* format) {
	char buf[512];
	std::snprintf(buf, sizeof(buf), format, value);
	return buf;
}

bool isGroup(const ofAbstractParameter& p) { return dynamic_cast<const ofParameterGroup*>(&p) != nullptr; }

} // namespace

ofxXmlSettings::ofxXmlSettings() : current(&doc) {}

ofxXmlSettings::ofxXmlSettings(const std::string& xmlFile) : current(&doc) { loadFile(xmlFile); }

// current points at this copy's own doc, not into other's tree, and the push level and caches
// start empty, because they would hold pointers into other.doc.
ofxXmlSettings::ofxXmlSettings(const ofxXmlSettings& other)
    : doc(other.doc), bDocLoaded(other.bDocLoaded), current(&doc), filename(other.filename),
      loadStatus(other.loadStatus), loadError(other.loadError), unreadFile(other.unreadFile) {}

ofxXmlSettings& ofxXmlSettings::operator=(const ofxXmlSettings& other) {
	if (this != &other) {
		// The caches point into the tree that the assignment is about to free, so they are cleared
		// first.
		forgetPositions();
		doc = other.doc;
		bDocLoaded = other.bDocLoaded;
		filename = other.filename;
		loadStatus = other.loadStatus;
		loadError = other.loadError;
		unreadFile = other.unreadFile;
		// current may point into the replaced tree, so it returns to the root.
		resetPosition();
	}
	return *this;
}

void ofxXmlSettings::setVerbose(bool) {}

void ofxXmlSettings::resetPosition() {
	current = &doc;
	level = 0;
}

bool ofxXmlSettings::loadFile(const std::string& xmlFile) {
	// The name is kept even if the load fails, so a later saveFile() without a name writes back to
	// this path.
	filename = ofToDataPath(xmlFile);
	// Only this load decides whether the file counts as unreadable.
	unreadFile.clear();
	resetPosition();
	std::string text, reason;
	switch (ofSafeFile::read(filename, text, reason)) {
		case ofSafeFile::ReadResult::Missing:
			// The document is left as it was, unlike the refused and malformed cases, which clear
			// it.
			loadStatus = LoadStatus::Missing;
			loadError = "no such file";
			bDocLoaded = false;
			return false;
		case ofSafeFile::ReadResult::Refused: {
			struct stat st {};
			// Only a regular file that stat can reach is recorded, so that writeTo keeps it aside
			// instead of overwriting it.
			if (::stat(filename.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unreadFile = filename;
			forgetPositions();
			doc.Clear();
			loadStatus = LoadStatus::Malformed;
			loadError = reason;
			bDocLoaded = false;
			return false;
		}
		case ofSafeFile::ReadResult::Read:
			break;
	}
	// Line ends as TinyXML's own file loader gives them.
	std::string normal;
	normal.reserve(text.size());
	// For example, "a\r\nb\rc" becomes "a\nb\nc": a CRLF pair gives one LF, and a lone CR gives
	// one LF.
	for (std::size_t i = 0; i < text.size(); ++i) {
		if (text[i] != '\r') {
			normal += text[i];
		} else {
			normal += '\n';
			if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
		}
	}
	if (!parse(normal)) {
		// parse has already set the status and error; a file that is present but unparsable is
		// also kept aside before the next save.
		unreadFile = filename;
		return false;
	}
	return true;
}

bool ofxXmlSettings::parse(const std::string& text) {
	// The document is emptied before the check, so a refused or malformed buffer leaves an empty
	// document, never the previous one.
	forgetPositions();
	doc.Clear();
	resetPosition();
	// TinyXML never sees text that breaks the depth or attribute bounds.
	loadError = ofxXmlBounds::check(text);
	if (loadError.empty()) {
		doc.Parse(text.c_str());
		if (doc.Error()) {
			loadError = std::string(doc.ErrorDesc()) + " (line " + std::to_string(doc.ErrorRow()) + ", column " +
			            std::to_string(doc.ErrorCol()) + ")";
			doc.Clear();
		}
	}
	// Loaded only when both the bounds check and Parse succeeded.
	bDocLoaded = loadError.empty();
	loadStatus = bDocLoaded ? LoadStatus::Loaded : LoadStatus::Malformed;
	return bDocLoaded;
}

bool ofxXmlSettings::saveFile(const std::string& xmlFile) {
	filename = ofToDataPath(xmlFile);
	return writeTo(filename);
}

bool ofxXmlSettings::saveFile() {
	// The name comes from an earlier load or save.
	if (filename.empty()) {
		ofLogError("ofxXmlSettings") << "saveFile(): no file name yet";
		return false;
	}
	return writeTo(filename);
}

bool ofxXmlSettings::writeTo(const std::string& path) {
	struct stat unread {};
	// An unreadable file of zero bytes holds nothing to lose, so it is replaced without being kept
	// aside.
	const bool emptyUnread = !unreadFile.empty() && ::stat(unreadFile.c_str(), &unread) == 0 && unread.st_size == 0;
	// Link targets are compared, so saving through a different link to the same unreadable file
	// still keeps it aside first.
	if (!unreadFile.empty() && !emptyUnread && ofSafeFile::resolveLinks(unreadFile) == ofSafeFile::resolveLinks(path)) {
		std::string reason;
		const std::string aside = ofSafeFile::keepAside(unreadFile, reason);
		if (aside.empty()) {
			ofLogError("ofxXmlSettings") << "saveFile(): not replacing \"" << path << "\", which could not be read: it "
			                             << reason;
			return false;
		}
		ofLogWarning("ofxXmlSettings") << "saveFile(): kept the unreadable \"" << path << "\" as \"" << aside << "\"";
		// The file has been moved aside, so later saves replace the target normally.
		unreadFile.clear();
	}
	char* data = nullptr;
	std::size_t size = 0;
	// The stream grows its own buffer; data and size are valid only after fclose, and data is
	// freed afterwards.
	FILE* out = ::open_memstream(&data, &size);
	if (!out) {
		ofLogError("ofxXmlSettings") << "saveFile(): could not write \"" << path << "\": out of memory";
		return false;
	}
	const bool printed = doc.SaveFile(out);
	std::fclose(out);
	// If printing failed, nothing is written and the failure is logged.
	const std::string text = printed && data ? std::string(data, size) : std::string();
	std::free(data);
	std::string reason;
	if (!printed || !ofSafeFile::write(path, text, reason)) {
		ofLogError("ofxXmlSettings") << "saveFile(): could not write \"" << path << "\": it "
		                             << (printed ? reason : "could not be printed");
		return false;
	}
	return true;
}

// Unlike loadFile, this leaves filename and unreadFile unchanged.
bool ofxXmlSettings::loadFromBuffer(const std::string& buffer) { return parse(buffer); }

void ofxXmlSettings::copyXmlToString(std::string& str) {
	TiXmlPrinter printer;
	doc.Accept(&printer);
	str = printer.CStr();
}

TiXmlElement* ofxXmlSettings::nthChild(TiXmlNode* parent, const std::string& name, int which) {
	// Index 0 never reads or updates the cache.
	if (which == 0) return parent->FirstChildElement(name); // nothing to remember
	// operator[] inserts {0, nullptr} for a new key, which fails the test below and starts the
	// walk at the first child.
	auto& pos = positions[Key(parent, name)];
	TiXmlElement* e = nullptr;
	int seen = 0;
	// A walk can only go forward, so a remembered stop at or before which is reused; a smaller
	// index starts again from the first child. Reading indexes 1, 2, 3 in order costs one step
	// each.
	if (pos.second && pos.first <= which) {
		e = pos.second;
		seen = pos.first;
	} else {
		e = parent->FirstChildElement(name);
	}
	for (; e && seen < which; ++seen) e = e->NextSiblingElement(name);
	// Only a hit is remembered, so a miss leaves the earlier entry in place.
	if (e) pos = {which, e};
	return e;
}

void ofxXmlSettings::forgetPositions() {
	positions.clear();
	counts.clear();
}

void ofxXmlSettings::appendChain(TiXmlNode* parent, const std::vector<std::string>& names, std::size_t from,
                                 const std::string& text) {
	if (from < names.size()) {
		// One element named names[from] is about to be appended under parent, so a cached count
		// goes up by one; without a cached count, countChildren counts afresh. Appending frees
		// nothing, so the cached positions stay valid.
		auto it = counts.find(Key(parent, names[from]));
		if (it != counts.end()) ++it->second;
	}
	for (std::size_t i = from; i < names.size(); ++i) {
		parent = parent->InsertEndChild(TiXmlElement(names[i]));
	}
	// Even empty text adds a text node, so addTag gives an element whose first child is empty
	// text.
	parent->InsertEndChild(TiXmlText(text));
}

TiXmlElement* ofxXmlSettings::find(const std::string& tag, int which) {
	const auto names = segments(tag);
	if (names.empty()) return nullptr;
	// A negative index means the first match; later segments take the first child of that name and
	// never use the cache.
	TiXmlElement* e = nthChild(current, names[0], which < 0 ? 0 : which);
	for (std::size_t i = 1; e && i < names.size(); ++i) e = e->FirstChildElement(names[i]);
	return e;
}

int ofxXmlSettings::countChildren(const std::string& name) {
	// Counts are cached per (current element, name); appendChain and forgetPositions keep them
	// correct.
	const auto it = counts.find(Key(current, name));
	if (it != counts.end()) return it->second;
	int count = 0;
	for (const TiXmlElement* e = current->FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++count;
	counts[Key(current, name)] = count;
	return count;
}

int ofxXmlSettings::writeText(const std::string& tag, const std::string& text, int which) {
	const auto names = segments(tag);
	if (names.empty()) return -1;
	// If fewer elements exist than which asks for, one new chain is appended. With two <a>,
	// setValue("a", v, 5) adds a third <a> and returns 2.
	TiXmlElement* e = nthChild(current, names[0], which < 0 ? 0 : which);
	if (!e) {
		appendChain(current, names, 0, text);
	} else {
		std::size_t i = 1;
		// Existing segments are followed as far as they go, and only the rest is created.
		for (; i < names.size(); ++i) {
			TiXmlElement* next = e->FirstChildElement(names[i]);
			if (!next) break;
			e = next;
		}
		if (i < names.size()) {
			appendChain(e, names, i, text);
		} else {
			// Clear deletes the children, which cached pointers may name, so the caches are
			// dropped whenever there are children to delete.
			if (e->FirstChild()) forgetPositions();
			e->Clear();
			e->InsertEndChild(TiXmlText(text));
		}
	}
	// This is the sibling count of the first segment minus one, not the index written: rewriting
	// index 0 among three <a> returns 2.
	return countChildren(names[0]) - 1;
}

int ofxXmlSettings::appendText(const std::string& tag, const std::string& text) {
	const auto names = segments(tag);
	if (names.empty()) return -1;
	// A new chain is appended every time, even when the first segment exists: addValue("a:b", 1)
	// twice gives two <a>, each holding one <b>.
	appendChain(current, names, 0, text);
	return countChildren(names[0]) - 1;
}

void ofxXmlSettings::clearTagContents(const std::string& tag, int which) {
	// The tag is never created here; existing contents become empty text.
	if (tagExists(tag, which)) setValue(tag, std::string(), which);
}

void ofxXmlSettings::removeTag(const std::string& tag, int which) {
	if (TiXmlElement* e = find(tag, which)) {
		// RemoveChild frees e and its subtree, which cached positions may reference.
		forgetPositions();
		e->Parent()->RemoveChild(e);
	}
}

bool ofxXmlSettings::tagExists(const std::string& tag, int which) { return find(tag, which) != nullptr; }

void ofxXmlSettings::clear() {
	forgetPositions();
	if (current == &doc) {
		doc.Clear();
	} else {
		current->Clear();
	}
}

int ofxXmlSettings::getValue(const std::string& tag, int defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	// The default is returned when the element is absent, empty, or starts with a child element
	// rather than text.
	if (!e || !e->FirstChild() || !e->FirstChild()->ToText()) return defaultValue;
	return ofToInt(e->FirstChild()->Value());
}

double ofxXmlSettings::getValue(const std::string& tag, double defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	if (!e || !e->FirstChild() || !e->FirstChild()->ToText()) return defaultValue;
	return ofToFloat(e->FirstChild()->Value());
}

std::string ofxXmlSettings::getValue(const std::string& tag, const std::string& defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	if (!e || !e->FirstChild() || !e->FirstChild()->ToText()) return defaultValue;
	return e->FirstChild()->Value();
}

int ofxXmlSettings::setValue(const std::string& tag, int value, int which) {
	return writeText(tag, ofToString(value), which);
}

int ofxXmlSettings::setValue(const std::string& tag, double value, int which) {
	// Written with precision 9, while setAttribute for a double uses "%f", so the same value can
	// be spelled differently in values and attributes.
	return writeText(tag, ofToString(value, 9), which);
}

int ofxXmlSettings::setValue(const std::string& tag, const std::string& value, int which) {
	return writeText(tag, value, which);
}

bool ofxXmlSettings::pushTag(const std::string& tag, int which) {
	// Only the text before the first ':' is used: pushTag("a:b") enters <a>. A miss is logged and
	// leaves current where it was.
	const std::string first = tag.substr(0, tag.find(':'));
	TiXmlElement* e = first.empty() ? nullptr : nthChild(current, first, which < 0 ? 0 : which);
	if (!e) {
		ofLogError("ofxXmlSettings") << "pushTag(): tag \"" << tag << "\" not found";
		return false;
	}
	current = e;
	++level;
	return true;
}

int ofxXmlSettings::popTag() {
	// Climbs one level; once the level reaches 0, current returns to the document itself.
	if (level > 0 && current->Parent()) {
		current = current->Parent();
		--level;
	}
	if (level <= 0) resetPosition();
	return level;
}

int ofxXmlSettings::getNumTags(const std::string& tag) {
	const auto names = segments(tag);
	// Counts only the first segment: getNumTags("a:b") counts the <a> children of the current
	// element.
	return names.empty() ? 0 : countChildren(names[0]);
}

int ofxXmlSettings::addValue(const std::string& tag, int value) { return appendText(tag, ofToString(value)); }

int ofxXmlSettings::addValue(const std::string& tag, double value) { return appendText(tag, ofToString(value, 9)); }

int ofxXmlSettings::addValue(const std::string& tag, const std::string& value) { return appendText(tag, value); }

int ofxXmlSettings::addTag(const std::string& tag) { return appendText(tag, std::string()); }

int ofxXmlSettings::writeAttribute(const std::string& tag, const std::string& attribute, const std::string& value,
                                   int which) {
	TiXmlElement* e = find(tag, which);
	// Unlike setValue, an absent element is not created here.
	if (!e) return -1;
	// An attribute that already has this name gets the new value.
	e->SetAttribute(attribute, value);
	return countChildren(segments(tag)[0]) - 1;
}

int ofxXmlSettings::addAttribute(const std::string& tag, const std::string& attribute, int value, int which) {
	return writeAttribute(tag, attribute, ofToString(value), which);
}

int ofxXmlSettings::addAttribute(const std::string& tag, const std::string& attribute, double value, int which) {
	return writeAttribute(tag, attribute, ofToString(value, 9), which);
}

int ofxXmlSettings::addAttribute(const std::string& tag, const std::string& attribute, const std::string& value,
                                 int which) {
	return writeAttribute(tag, attribute, value, which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute, int value, int which) {
	return writeAttribute(tag, attribute, std::to_string(value), which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute, double value, int which) {
	// "%f" gives six decimals, for example 0.5 as "0.500000".
	return writeAttribute(tag, attribute, decimals(value, "%f"), which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute, const std::string& value,
                                 int which) {
	return writeAttribute(tag, attribute, value, which);
}

void ofxXmlSettings::removeAttribute(const std::string& tag, const std::string& attribute, int which) {
	if (TiXmlElement* e = find(tag, which)) e->RemoveAttribute(attribute);
}

void ofxXmlSettings::clearTagAttributes(const std::string& tag, int which) {
	TiXmlElement* e = find(tag, which);
	if (!e) return;
	while (const TiXmlAttribute* a = e->FirstAttribute()) e->RemoveAttribute(a->NameTStr());
}

int ofxXmlSettings::getNumAttributes(const std::string& tag, int which) {
	TiXmlElement* e = find(tag, which);
	if (!e) return 0;
	int count = 0;
	for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) ++count;
	return count;
}

bool ofxXmlSettings::attributeExists(const std::string& tag, const std::string& attribute, int which) {
	TiXmlElement* e = find(tag, which);
	return e && e->Attribute(attribute) != nullptr;
}

bool ofxXmlSettings::getAttributeNames(const std::string& tag, std::vector<std::string>& outNames, int which) {
	TiXmlElement* e = find(tag, which);
	if (!e) return false;
	// Names are appended to what outNames already holds.
	for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) outNames.push_back(a->NameTStr());
	return true;
}

int ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute, int defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	int value = defaultValue;
	// The default is returned when the attribute is absent or TinyXML cannot read it as an int.
	if (!e || e->QueryIntAttribute(attribute, &value) != TIXML_SUCCESS) return defaultValue;
	return value;
}

double ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute, double defaultValue,
                                    int which) {
	TiXmlElement* e = find(tag, which);
	double value = defaultValue;
	if (!e || e->QueryDoubleAttribute(attribute, &value) != TIXML_SUCCESS) return defaultValue;
	return value;
}

std::string ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute,
                                         const std::string& defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	const std::string* value = e ? e->Attribute(attribute) : nullptr;
	return value ? *value : defaultValue;
}

void ofxXmlSettings::serialize(const ofAbstractParameter& parameter) {
	if (!parameter.isSerializable()) return;
	const std::string name = parameter.getEscapedName();
	if (isGroup(parameter)) {
		const auto& group = static_cast<const ofParameterGroup&>(parameter);
		// An existing group tag is reused, so serializing again updates the same elements rather
		// than adding new ones.
		if (!tagExists(name)) addTag(name);
		pushTag(name);
		for (const auto& child : group) serialize(*child);
		popTag();
	} else {
		// setValue replaces the first element of this name, or creates one if there is none.
		setValue(name, parameter.toString());
	}
}

void ofxXmlSettings::deserialize(ofAbstractParameter& parameter) {
	if (!parameter.isSerializable()) return;
	const std::string name = parameter.getEscapedName();
	// A missing tag leaves the parameter, or the whole group, unchanged.
	if (!tagExists(name)) return;
	if (isGroup(parameter)) {
		auto& group = static_cast<ofParameterGroup&>(parameter);
		pushTag(name);
		for (const auto& child : group) deserialize(*child);
		popTag();
	} else if (auto* p = dynamic_cast<ofParameter<int>*>(&parameter)) {
		// Each typed branch passes the current value as the default, so text that is absent or not
		// a text node keeps it.
		p->set(getValue(name, p->get()));
	} else if (auto* p = dynamic_cast<ofParameter<float>*>(&parameter)) {
		p->set(static_cast<float>(getValue(name, static_cast<double>(p->get()))));
	} else if (auto* p = dynamic_cast<ofParameter<bool>*>(&parameter)) {
		// A bool is read as an integer, and any non-zero value means true.
		p->set(getValue(name, p->get() ? 1 : 0) != 0);
	} else if (auto* p = dynamic_cast<ofParameter<std::string>*>(&parameter)) {
		p->set(getValue(name, p->get()));
	} else {
		// Other types go through text both ways, using the current toString as the default.
		parameter.fromString(getValue(name, parameter.toString()));
	}
}
