#pragma once

#include <map>
#include <string>
#include <variant>

// The user's remembered choices. Registered defaults live in memory only; values the program
// sets are kept in a key file and written back by synchronize().
class UserDefaults {
public:
	using Value = std::variant<bool, int, std::string>;
	using Dictionary = std::map<std::string, Value>;

	// Reads the user values from the key file at path (missing file: none yet). An empty path
	// keeps the values in memory only: nothing is read, and synchronize() says once that nothing
	// is written.
	explicit UserDefaults(std::string path);

	// $XDG_CONFIG_HOME/kelvory/user-defaults.conf, or <home>/.config/kelvory/user-defaults.conf;
	// empty without either.
	static std::string standardPath();
	// $HOME, else the user database's home folder when it is absolute; empty without either.
	static std::string homeFolder();

	void registerDefaults(const Dictionary& defaults);

	bool boolForKey(const std::string& key) const;
	int integerForKey(const std::string& key) const;
	std::string stringForKey(const std::string& key) const;

	void setBool(bool value, const std::string& key);
	void setInteger(int value, const std::string& key);
	void setString(const std::string& value, const std::string& key);

	// Writes the user values (write aside, then rename; through a symbolic link to its target).
	// Returns false when the file could not be written, or when it exists but could not be read
	// at start (it is then left as it was); the values stay in memory. A file with lines that
	// could not be read is kept aside (path + ".unreadable" ...) before it is replaced.
	bool synchronize();

	const std::string& path() const { return filePath; }

private:
	const Value* find(const std::string& key) const;
	void load();

	std::string filePath;
	Dictionary registered;
	Dictionary values;
	bool unreadable = false;
	bool malformedLines = false; // read, but not all of it
};
