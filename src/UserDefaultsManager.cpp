/*
 * Defaults for the program's keys: both launch options off, window at (10, 10), size 1400 by 900.
 */
#include "UserDefaultsManager.h"

const UserDefaults::Dictionary& UserDefaultsManager::defaultValues() {
	static const UserDefaults::Dictionary values = {
	        {"UD_B_KV_LaunchAtStartup", false},
	        {"UD_B_KV_UseLiveAudioInput", false},
	        {"UD_WINDOW_X", 10},
	        {"UD_WINDOW_Y", 10},
	        {"UD_WINDOW_W", 1400},
	        {"UD_WINDOW_H", 900},
	};
	return values;
}
