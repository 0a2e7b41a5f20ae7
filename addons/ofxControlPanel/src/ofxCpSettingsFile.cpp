#include "ofxCpSettingsFile.h"

#include <locale>
#include <sstream>

#include "ofLog.h"
#include "ofParameter.h"
#include "ofUtils.h"
#include "ofxCpControl.h"

const char* const ofxCpSettingsFile::kDefaultFile = "controlPanelSettings.xml";

std::string ofxCpSettingsFile::xmlName(const std::string& groupName, const std::string& parameterName) {
	const std::string name = ofAbstractParameter::escape(parameterName);
	return groupName.empty() ? name : ofAbstractParameter::escape(groupName) + ":" + name;
}

std::string ofxCpSettingsFile::valuePath(const std::string& xmlName, int j) {
	return xmlName + ":val_" + std::to_string(j);
}

std::string ofxCpSettingsFile::valueText(float value) {
	std::ostringstream out;
	out.imbue(std::locale::classic()); // a decimal point whatever the user's locale
	out << value;
	return out.str();
}

std::string ofxCpSettingsFile::valueText(int value) { return std::to_string(value); }

std::string ofxCpSettingsFile::valueText(bool value) { return value ? "1" : "0"; }

bool ofxCpSettingsFile::readText(ofxXmlSettings& doc, const std::string& path, std::string& text) {
	// An element without text reads as the default; \x01 cannot appear in an XML document.
	static const std::string absent = "\x01";
	text = doc.getValue(path, absent);
	return text != absent;
}

bool ofxCpSettingsFile::addEntry(const std::string& xmlName, ofxCpControl* control) {
	for (const Entry& e : entries) {
		if (e.xmlName == xmlName) {
			ofLog(OF_LOG_ERROR, "ofxControlPanel::add*: duplicate xmlName '%s', not adding\n", xmlName.c_str());
			return false;
		}
	}
	entries.push_back({xmlName, control});
	return true;
}

void ofxCpSettingsFile::clearEntries() { entries.clear(); }

std::vector<std::string> ofxCpSettingsFile::getEntryNames() const {
	std::vector<std::string> names;
	for (const Entry& e : entries) names.push_back(e.xmlName);
	return names;
}

ofxCpSettingsFile::LoadResult ofxCpSettingsFile::load(const std::string& fileName) {
	file = fileName;
	loaded = true;
	doc = ofxXmlSettings(); // a failed load must not leave the previous file's document behind

	if (!doc.loadFile(fileName)) {
		// Nothing is read from a damaged file, so no value changes on half of it. The document is
		// empty and remembers the file, so a later save keeps the damaged one aside instead of
		// replacing it.
		return doc.getLoadStatus() == ofxXmlSettings::LoadStatus::Missing ? LoadResult::Missing
		                                                                  : LoadResult::Unreadable;
	}
	for (const Entry& e : entries) e.control->readValue(doc, valuePath(e.xmlName));
	return LoadResult::Loaded;
}

bool ofxCpSettingsFile::save() {
	for (const Entry& e : entries) e.control->writeValue(doc, valuePath(e.xmlName));
	return doc.saveFile(file);
}
