#pragma once

#include "ofxXmlSettings.h"

#include <map>
#include <string>

namespace kd {

// Name-value settings kept as text, read from and written to "app_settings.xml".
class Utils {
public:
	static bool loadAppSettings(std::string path);
	static bool saveAppSettings(std::string path);

	static void addAppSetting(std::string name, int value);
	static void addAppSetting(std::string name, float value);

	static int getAppSettingI(std::string name, int def);
	static float getAppSettingF(std::string name, float def);

	// Ordered by byte-wise comparison of the names, so the file lists them that way.
	static std::map<std::string, std::string> settings;
	static ofxXmlSettings appSettings;
	static bool bSettingsLoadedOk;
};

} // namespace kd
