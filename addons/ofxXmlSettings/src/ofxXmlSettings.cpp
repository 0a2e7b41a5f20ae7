#include "ofxXmlSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "ofLog.h"
#include "ofUtils.h"

namespace {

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

TiXmlElement* nthChild(TiXmlNode* parent, const std::string& name, int which) {
	int seen = 0;
	for (TiXmlElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
		if (seen++ == which) return e;
	}
	return nullptr;
}

// Creates names[from..] as a chain under parent; the last one holds the text.
void appendChain(TiXmlNode* parent, const std::vector<std::string>& names, std::size_t from, const std::string& text) {
	for (std::size_t i = from; i < names.size(); ++i) {
		parent = parent->InsertEndChild(TiXmlElement(names[i]));
	}
	parent->InsertEndChild(TiXmlText(text));
}

std::string decimals(double value, const char* format) {
	char buf[512];
	std::snprintf(buf, sizeof(buf), format, value);
	return buf;
}

// A name beside the target that no other save uses at the same time.
std::string siblingTempName(const std::string& target) {
	static std::atomic<unsigned> counter{0};
	return target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool isGroup(const ofAbstractParameter& p) { return dynamic_cast<const ofParameterGroup*>(&p) != nullptr; }

}  // namespace

ofxXmlSettings::ofxXmlSettings() : current(&doc) {}

ofxXmlSettings::ofxXmlSettings(const std::string& xmlFile) : current(&doc) { loadFile(xmlFile); }

ofxXmlSettings::ofxXmlSettings(const ofxXmlSettings& other)
	: doc(other.doc), bDocLoaded(other.bDocLoaded), current(&doc), filename(other.filename) {}

ofxXmlSettings& ofxXmlSettings::operator=(const ofxXmlSettings& other) {
	if (this != &other) {
		doc = other.doc;
		bDocLoaded = other.bDocLoaded;
		filename = other.filename;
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
	filename = ofToDataPath(xmlFile);
	bDocLoaded = doc.LoadFile(filename);
	resetPosition();
	return bDocLoaded;
}

bool ofxXmlSettings::saveFile(const std::string& xmlFile) {
	filename = ofToDataPath(xmlFile);
	return writeTo(filename);
}

bool ofxXmlSettings::saveFile() {
	if (filename.empty()) {
		ofLogError("ofxXmlSettings") << "saveFile(): no file name yet";
		return false;
	}
	return writeTo(filename);
}

bool ofxXmlSettings::writeTo(const std::string& path) {
	const std::string temp = siblingTempName(path);
	const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
	if (fd < 0) {
		ofLogError("ofxXmlSettings") << "saveFile(): could not write \"" << path << "\": " << std::strerror(errno);
		return false;
	}
	FILE* out = ::fdopen(fd, "w");
	if (!out) {
		::close(fd);
		::unlink(temp.c_str());
		return false;
	}
	bool ok = doc.SaveFile(out);
	ok = std::fflush(out) == 0 && ok && !std::ferror(out);
	ok = ::fsync(::fileno(out)) == 0 && ok;
	ok = std::fclose(out) == 0 && ok;
	if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
	if (!ok) {
		ofLogError("ofxXmlSettings") << "saveFile(): could not write \"" << path << "\": " << std::strerror(errno);
		::unlink(temp.c_str());
	}
	return ok;
}

bool ofxXmlSettings::loadFromBuffer(const std::string& buffer) {
	doc.Clear();
	doc.Parse(buffer.c_str());
	resetPosition();
	bDocLoaded = !doc.Error();
	return bDocLoaded;
}

void ofxXmlSettings::copyXmlToString(std::string& str) {
	TiXmlPrinter printer;
	doc.Accept(&printer);
	str = printer.CStr();
}

TiXmlElement* ofxXmlSettings::find(const std::string& tag, int which) {
	const auto names = segments(tag);
	if (names.empty()) return nullptr;
	TiXmlElement* e = nthChild(current, names[0], which < 0 ? 0 : which);
	for (std::size_t i = 1; e && i < names.size(); ++i) e = e->FirstChildElement(names[i]);
	return e;
}

int ofxXmlSettings::countChildren(const std::string& name) const {
	int count = 0;
	for (const TiXmlElement* e = current->FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++count;
	return count;
}

int ofxXmlSettings::writeText(const std::string& tag, const std::string& text, int which) {
	const auto names = segments(tag);
	if (names.empty()) return -1;
	TiXmlElement* e = nthChild(current, names[0], which < 0 ? 0 : which);
	if (!e) {
		appendChain(current, names, 0, text);
	} else {
		std::size_t i = 1;
		for (; i < names.size(); ++i) {
			TiXmlElement* next = e->FirstChildElement(names[i]);
			if (!next) break;
			e = next;
		}
		if (i < names.size()) {
			appendChain(e, names, i, text);
		} else {
			e->Clear();
			e->InsertEndChild(TiXmlText(text));
		}
	}
	return countChildren(names[0]) - 1;
}

int ofxXmlSettings::appendText(const std::string& tag, const std::string& text) {
	const auto names = segments(tag);
	if (names.empty()) return -1;
	appendChain(current, names, 0, text);
	return countChildren(names[0]) - 1;
}

void ofxXmlSettings::clearTagContents(const std::string& tag, int which) {
	if (tagExists(tag, which)) setValue(tag, std::string(), which);
}

void ofxXmlSettings::removeTag(const std::string& tag, int which) {
	if (TiXmlElement* e = find(tag, which)) e->Parent()->RemoveChild(e);
}

bool ofxXmlSettings::tagExists(const std::string& tag, int which) { return find(tag, which) != nullptr; }

void ofxXmlSettings::clear() {
	if (current == &doc) {
		doc.Clear();
	} else {
		current->Clear();
	}
}

int ofxXmlSettings::getValue(const std::string& tag, int defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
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
	return writeText(tag, ofToString(value, 9), which);
}

int ofxXmlSettings::setValue(const std::string& tag, const std::string& value, int which) {
	return writeText(tag, value, which);
}

bool ofxXmlSettings::pushTag(const std::string& tag, int which) {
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
	if (level > 0 && current->Parent()) {
		current = current->Parent();
		--level;
	}
	if (level <= 0) resetPosition();
	return level;
}

int ofxXmlSettings::getNumTags(const std::string& tag) {
	const auto names = segments(tag);
	return names.empty() ? 0 : countChildren(names[0]);
}

int ofxXmlSettings::addValue(const std::string& tag, int value) { return appendText(tag, ofToString(value)); }

int ofxXmlSettings::addValue(const std::string& tag, double value) { return appendText(tag, ofToString(value, 9)); }

int ofxXmlSettings::addValue(const std::string& tag, const std::string& value) { return appendText(tag, value); }

int ofxXmlSettings::addTag(const std::string& tag) { return appendText(tag, std::string()); }

int ofxXmlSettings::writeAttribute(const std::string& tag, const std::string& attribute, const std::string& value,
	int which) {
	TiXmlElement* e = find(tag, which);
	if (!e) return -1;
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
	for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) outNames.push_back(a->NameTStr());
	return true;
}

int ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute, int defaultValue, int which) {
	TiXmlElement* e = find(tag, which);
	int value = defaultValue;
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
		if (!tagExists(name)) addTag(name);
		pushTag(name);
		for (const auto& child : group) serialize(*child);
		popTag();
	} else {
		setValue(name, parameter.toString());
	}
}

void ofxXmlSettings::deserialize(ofAbstractParameter& parameter) {
	if (!parameter.isSerializable()) return;
	const std::string name = parameter.getEscapedName();
	if (!tagExists(name)) return;
	if (isGroup(parameter)) {
		auto& group = static_cast<ofParameterGroup&>(parameter);
		pushTag(name);
		for (const auto& child : group) deserialize(*child);
		popTag();
	} else if (auto* p = dynamic_cast<ofParameter<int>*>(&parameter)) {
		p->set(getValue(name, p->get()));
	} else if (auto* p = dynamic_cast<ofParameter<float>*>(&parameter)) {
		p->set(static_cast<float>(getValue(name, static_cast<double>(p->get()))));
	} else if (auto* p = dynamic_cast<ofParameter<bool>*>(&parameter)) {
		p->set(getValue(name, p->get() ? 1 : 0) != 0);
	} else if (auto* p = dynamic_cast<ofParameter<std::string>*>(&parameter)) {
		p->set(getValue(name, p->get()));
	} else {
		parameter.fromString(getValue(name, parameter.toString()));
	}
}
