#pragma once
// The panel's settings document: one entry per slider or toggle (its file name and its control),
// the file the last load named, and the document that load read, so a save keeps everything else
// the file held.

#include <string>
#include <vector>

#include "ofxXmlSettings.h"

class ofxCpControl;

class ofxCpSettingsFile {
public:
	// The file of a panel whose settings were never loaded.
	static const char* const kDefaultFile;

	// "Low (dB)/s" in group "My Group" -> "My_Group:Low__dB__s"; no prefix for an empty group name.
	static std::string xmlName(const std::string& groupName, const std::string& parameterName);
	// Where value j of an entry lives: xmlName + ":val_" + j.
	static std::string valuePath(const std::string& xmlName, int j = 0);
	// Value texts: floats in the default stream format (6 significant digits), ints in decimal,
	// bools 1 or 0.
	static std::string valueText(float value);
	static std::string valueText(int value);
	static std::string valueText(bool value);
	// The text at path, when the element exists and holds text.
	static bool readText(ofxXmlSettings& doc, const std::string& path, std::string& text);

	// Adds an entry; a name already taken is refused with the duplicate error and false.
	bool addEntry(const std::string& xmlName, ofxCpControl* control);
	void clearEntries();

	enum class LoadResult { Loaded, Missing, Unreadable };
	// Remembers file, reads its document and every entry's value from it. A missing or unreadable
	// file gives an empty document, silently.
	LoadResult load(const std::string& file);
	// Writes every entry into the document and the document to the remembered file.
	bool save();

	const std::string& getFile() const { return file; }
	bool isLoaded() const { return loaded; }
	std::vector<std::string> getEntryNames() const;

private:
	struct Entry {
		std::string xmlName;
		ofxCpControl* control;
	};
	std::vector<Entry> entries;
	ofxXmlSettings doc;
	std::string file = kDefaultFile;
	bool loaded = false;
};
