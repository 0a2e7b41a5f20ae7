#pragma once

#include "UserDefaults.h"

// The user-defaults keys of the program and their registered defaults.
class UserDefaultsManager {
public:
	// Built on the first call and kept for the rest of the run.
	static const UserDefaults::Dictionary& defaultValues();
};
