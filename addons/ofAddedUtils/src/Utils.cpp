/*
 * Keeps app settings as one static name-to-text map shared by every caller. loadAppSettings
 * refills the map from the setting tags of an XML file. The add and get calls write and read the
 * map. saveAppSettings rebuilds the XML from the map plus the current window geometry, so a load
 * throws away whatever was added before it.
 */
#include "Utils.h"

#include "ofMain.h"

namespace kd {

std::map<std::string, std::string> Utils::settings;
ofxXmlSettings Utils::appSettings;
bool Utils::bSettingsLoadedOk = false;

bool Utils::loadAppSettings(std::string path) {
	// Both are cleared before loading, so a failed load leaves an empty map and every getter
	// returns its default.
	settings.clear();
	appSettings.clear();
	bSettingsLoadedOk = appSettings.loadFile(path);
	if (!bSettingsLoadedOk) {
		ofLogWarning() << "kd::Utils :: loadAppSettings : unable to load " << path;
		return false;
	}
	const int count = appSettings.getNumTags("setting");
	for (int i = 0; i < count; ++i) {
		const std::string name = appSettings.getAttribute("setting", "name", std::string(), i);
		// A name that appears in several tags keeps the value of its last tag.
		settings[name] = appSettings.getAttribute("setting", "value", std::string(), i);
	}
	return true;
}

bool Utils::saveAppSettings(std::string path) {
	appSettings.clear();
	appSettings.addTag("window");
	// In fullscreen the window tag is written with no attributes.
	if (ofGetWindowMode() != OF_FULLSCREEN) {
		appSettings.setAttribute("window", "x", ofGetWindowPositionX(), 0);
		appSettings.setAttribute("window", "y", ofGetWindowPositionY(), 0);
		appSettings.setAttribute("window", "width", ofGetWidth(), 0);
		appSettings.setAttribute("window", "height", ofGetHeight(), 0);
	}
	for (const auto& [name, value] : settings) {
		const int which = appSettings.addTag("setting");
		appSettings.setAttribute("setting", "name", name, which);
		appSettings.setAttribute("setting", "value", value, which);
	}
	return appSettings.saveFile(path);
}

void Utils::addAppSetting(std::string name, int value) { settings[name] = ofToString(value); }

// Twenty digits of precision so the text reads back close to the stored float.
void Utils::addAppSetting(std::string name, float value) { settings[name] = ofToString(value, 20); }

int Utils::getAppSettingI(std::string name, int def) {
	const auto it = settings.find(name);
	// A stored text that is not a number goes to ofToInt as it is; def is used only for a missing
	// name.
	return it == settings.end() ? def : ofToInt(it->second);
}

float Utils::getAppSettingF(std::string name, float def) {
	const auto it = settings.find(name);
	return it == settings.end() ? def : ofToFloat(it->second);
}

} // namespace kd
