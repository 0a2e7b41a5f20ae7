#pragma once
// XML settings files: a TinyXML document and a current element that pushTag/popTag move. Tag paths
// are relative to the current element, split on ':'; `which` picks among same-named siblings for
// the first segment only, later segments take the first match.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "ofParameterGroup.h"
#include "ofSafeFile.h"

class ofxXmlSettings {
public:
	ofxXmlSettings();
	explicit ofxXmlSettings(const std::string& xmlFile);
	ofxXmlSettings(const ofxXmlSettings& other);
	ofxXmlSettings& operator=(const ofxXmlSettings& other);

	void setVerbose(bool verbose);

	// Path through ofToDataPath. A missing file returns false and keeps the document; an empty or
	// malformed one returns false with the document cleared. The push level goes back to 0.
	// Every read is bounded (kMaxFileBytes, nesting depth, attributes per element, see
	// ofxXmlBounds): a file over a bound, a folder, a special file, a dangling link or a file we
	// may not read is refused and counts as malformed; nothing is logged, getLoadError() says why.
	bool loadFile(const std::string& xmlFile);
	bool load(const std::string& xmlFile) { return loadFile(xmlFile); }
	// Writes beside the target (through symbolic links) and renames over it, so a failed save
	// leaves the old file whole. A file the last load found but could not read is first kept
	// aside (see ofSafeFile::keepAside), never silently replaced; if that fails, nothing is saved.
	bool saveFile(const std::string& xmlFile);
	bool saveFile();
	bool save(const std::string& xmlFile) { return saveFile(xmlFile); }

	// The largest file loadFile reads. The text is read whole and its document takes 15 to 60
	// times its size again, so a file of gigabytes would take the machine's memory; the shared
	// bound is thousands of times any settings file, timeline or drawing.
	static constexpr std::size_t kMaxFileBytes = ofSafeFile::kMaxReadBytes;

	enum class LoadStatus { Loaded, Missing, Malformed };
	LoadStatus getLoadStatus() const { return loadStatus; }
	// Why the last load failed, empty after a good one.
	const std::string& getLoadError() const { return loadError; }

	bool loadFromBuffer(const std::string& buffer);
	void copyXmlToString(std::string& str);

	void clearTagContents(const std::string& tag, int which = 0);
	void removeTag(const std::string& tag, int which = 0);
	bool tagExists(const std::string& tag, int which = 0);
	// Removes every child of the current element (at level 0: the whole document).
	void clear();

	int getValue(const std::string& tag, int defaultValue, int which = 0);
	double getValue(const std::string& tag, double defaultValue, int which = 0);
	std::string getValue(const std::string& tag, const std::string& defaultValue, int which = 0);

	// Return the number of elements named like the first segment, minus one.
	int setValue(const std::string& tag, int value, int which = 0);
	int setValue(const std::string& tag, double value, int which = 0);
	int setValue(const std::string& tag, const std::string& value, int which = 0);

	bool pushTag(const std::string& tag, int which = 0);
	int popTag();
	int getPushLevel() const { return level; }

	int getNumTags(const std::string& tag);

	int addValue(const std::string& tag, int value);
	int addValue(const std::string& tag, double value);
	int addValue(const std::string& tag, const std::string& value);
	int addTag(const std::string& tag);

	int addAttribute(const std::string& tag, const std::string& attribute, int value, int which = 0);
	int addAttribute(const std::string& tag, const std::string& attribute, double value, int which = 0);
	int addAttribute(const std::string& tag, const std::string& attribute, const std::string& value, int which = 0);

	void removeAttribute(const std::string& tag, const std::string& attribute, int which = 0);
	void clearTagAttributes(const std::string& tag, int which = 0);
	int getNumAttributes(const std::string& tag, int which = 0);
	bool attributeExists(const std::string& tag, const std::string& attribute, int which = 0);
	bool getAttributeNames(const std::string& tag, std::vector<std::string>& outNames, int which = 0);

	int getAttribute(const std::string& tag, const std::string& attribute, int defaultValue, int which = 0);
	double getAttribute(const std::string& tag, const std::string& attribute, double defaultValue, int which = 0);
	std::string getAttribute(const std::string& tag, const std::string& attribute, const std::string& defaultValue,
	                         int which = 0);

	int setAttribute(const std::string& tag, const std::string& attribute, int value, int which = 0);
	int setAttribute(const std::string& tag, const std::string& attribute, double value, int which = 0);
	int setAttribute(const std::string& tag, const std::string& attribute, const std::string& value, int which = 0);

	// Groups become a tag named by their escaped name holding their children; other parameters
	// <escapedName>toString()</escapedName>.
	void serialize(const ofAbstractParameter& parameter);
	// Reads back what serialize wrote; missing tags leave the parameter alone.
	void deserialize(ofAbstractParameter& parameter);

	TiXmlDocument doc;
	bool bDocLoaded = false;

private:
	bool writeTo(const std::string& path);
	bool parse(const std::string& text);
	// Lookups by index walk siblings; these remember where the last walk under each parent
	// stopped, so reading or writing n elements in order stays linear. Forgotten whenever a node
	// is removed, so no stale pointer is ever followed.
	TiXmlElement* nthChild(TiXmlNode* parent, const std::string& name, int which);
	void forgetPositions();
	TiXmlElement* find(const std::string& tag, int which);
	int writeText(const std::string& tag, const std::string& text, int which);
	int appendText(const std::string& tag, const std::string& text);
	int writeAttribute(const std::string& tag, const std::string& attribute, const std::string& value, int which);
	int countChildren(const std::string& name);
	void resetPosition();

	void appendChain(TiXmlNode* parent, const std::vector<std::string>& names, std::size_t from,
	                 const std::string& text);

	TiXmlNode* current;
	int level = 0;
	std::string filename;
	LoadStatus loadStatus = LoadStatus::Missing;
	std::string loadError;
	std::string unreadFile; // found by the last load but not readable: kept aside before a save

	using Key = std::pair<const TiXmlNode*, std::string>;
	std::map<Key, std::pair<int, TiXmlElement*>> positions;
	std::map<Key, int> counts;
};
