/*
 * Keeps the user's bool, int and string settings in a line-based key file and serves them
 * alongside defaults registered in memory. The constructor runs load(), which fills `values` from
 * the file and sets `unreadable` or `malformedLines` when the file cannot be used in full. Lookups
 * go through find(), which checks `values` before `registered`. synchronize() writes only `values`
 * back, through ofSafeFile. It refuses when the file could not be read, and it keeps a partly
 * malformed file aside before replacing it.
 */
#include "UserDefaults.h"

#include "ofConsoleLine.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ofSafeFile.h"

namespace {

const char* const kHeader = "[defaults]";

// Key files hold one "key=type:value" line per value; keys never contain '=' or line breaks.
std::string encode(const UserDefaults::Value& v) {
	// A bool becomes "bool:true" or "bool:false"; an int becomes its decimal digits after "int:".
	if (auto b = std::get_if<bool>(&v)) return std::string("bool:") + (*b ? "true" : "false");
	if (auto i = std::get_if<int>(&v)) return "int:" + std::to_string(*i);
	std::string out = "string:";
	// Backslashes are doubled before newlines become "\n", so decode() can undo both: a string of
	// 'a', a newline and 'b' is stored as "string:a\nb", with a literal backslash and n.
	for (char c : std::get<std::string>(v)) {
		if (c == '\\')
			out += "\\\\";
		else if (c == '\n')
			out += "\\n";
		else
			out += c;
	}
	return out;
}

// Splits at the first colon, and the prefix picks the alternative. `out` is assigned only on
// success, so on false the caller's Value is unchanged.
bool decode(const std::string& text, UserDefaults::Value& out) {
	const auto colon = text.find(':');
	if (colon == std::string::npos) return false;
	const std::string type = text.substr(0, colon);
	const std::string body = text.substr(colon + 1);
	if (type == "bool") {
		if (body != "true" && body != "false") return false;
		out = body == "true";
		return true;
	}
	if (type == "int") {
		char* end = nullptr;
		// errno is cleared so that an ERANGE from this strtol call is not confused with one left
		// over from earlier.
		errno = 0;
		const long n = std::strtol(body.c_str(), &end, 10);
		// Rejects an empty body, trailing characters ("12x" stops at 'x') and anything outside
		// 32-bit range. The range check matters where long is wider than int.
		if (body.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return false;
		out = static_cast<int>(n);
		return true;
	}
	if (type == "string") {
		std::string s;
		for (size_t i = 0; i < body.size(); ++i) {
			// Any escaped character other than 'n' is kept as itself, so "\\\\" gives one
			// backslash. A lone backslash at the very end is copied as it is.
			if (body[i] == '\\' && i + 1 < body.size()) {
				s += body[i + 1] == 'n' ? '\n' : body[i + 1];
				++i;
			} else {
				s += body[i];
			}
		}
		out = s;
		return true;
	}
	return false;
}

// Creates each prefix of dir in turn with mode 0700, treating folders that already exist as
// success. Empty segments from doubled slashes are skipped, so "/a//b" makes "/a/" and then
// "/a/b/".
bool makeDirectories(const std::string& dir) {
	if (dir.empty()) return true;
	std::string partial;
	std::stringstream ss(dir);
	std::string part;
	if (dir[0] == '/') partial = "/";
	while (std::getline(ss, part, '/')) {
		if (part.empty()) continue;
		partial += part + "/";
		if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
	}
	return true;
}

} // namespace

UserDefaults::UserDefaults(std::string path) : filePath(std::move(path)) { load(); }

std::string UserDefaults::standardPath() {
	const char* xdg = std::getenv("XDG_CONFIG_HOME");
	// A relative XDG_CONFIG_HOME is ignored, and the home folder is used instead.
	if (xdg != nullptr && xdg[0] == '/') {
		return std::string(xdg) + "/kelvory/user-defaults.conf";
	}
	const std::string home = homeFolder();
	return home.empty() ? std::string() : home + "/.config/kelvory/user-defaults.conf";
}

std::string UserDefaults::homeFolder() {
	const char* home = std::getenv("HOME");
	if (home != nullptr && home[0] != '\0') {
		return home;
	}
	// As the C library's own tilde expansion does: the user database's entry for this user.
	long size = sysconf(_SC_GETPW_R_SIZE_MAX);
	// sysconf returns -1 when there is no fixed limit, hence the 16384-byte fallback.
	std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
	passwd entry{};
	passwd* found = nullptr;
	// The buffer is doubled while the lookup reports ERANGE and stays below 1 MiB. If it still
	// does not fit, `found` stays null and the result is empty.
	while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
		buffer.resize(buffer.size() * 2);
	}
	// A relative folder would again depend on where the program was started.
	if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
		return "";
	}
	return found->pw_dir;
}

void UserDefaults::load() {
	if (filePath.empty()) {
		return;
	}
	std::string text, reason;
	// A missing file just means no user values yet; both flags stay false, so synchronize() may
	// create the file.
	switch (ofSafeFile::read(filePath, text, reason)) {
		case ofSafeFile::ReadResult::Missing:
			return;
		case ofSafeFile::ReadResult::Refused:
			// Its values are unknown to us: writing ours over them would lose them for good.
			unreadable = true;
			ofConsoleLine() << "UserDefaults :: load : " << filePath << " " << reason
			                << "; using the defaults and leaving it as it is";
			return;
		case ofSafeFile::ReadResult::Read:
			break;
	}
	std::istringstream in(text);
	std::string line;
	int lineNumber = 0;
	while (std::getline(in, line)) {
		++lineNumber;
		// Any line starting with '#' is skipped, as are blank lines and the header.
		if (line.empty() || line == kHeader || line[0] == '#') continue;
		const auto eq = line.find('=');
		Value value;
		// The key must be non-empty. A bad line sets `malformedLines` but does not stop the loop,
		// so later good lines are still read.
		if (eq == std::string::npos || eq == 0 || !decode(line.substr(eq + 1), value)) {
			ofConsoleLine() << "UserDefaults :: load : ignoring malformed line " << lineNumber << " of " << filePath;
			malformedLines = true;
			continue;
		}
		// A key that appears twice keeps the value from its last line.
		values[line.substr(0, eq)] = value;
	}
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
	for (const auto& [key, value] : defaults) {
		// Registering a key again replaces its earlier default. Registered values are never
		// written to the file.
		registered[key] = value;
	}
}

const UserDefaults::Value* UserDefaults::find(const std::string& key) const {
	if (auto it = values.find(key); it != values.end()) return &it->second;
	if (auto it = registered.find(key); it != registered.end()) return &it->second;
	return nullptr;
}

bool UserDefaults::boolForKey(const std::string& key) const {
	const Value* v = find(key);
	if (v == nullptr) return false;
	if (auto b = std::get_if<bool>(v)) return *b;
	if (auto i = std::get_if<int>(v)) return *i != 0;
	const std::string& s = std::get<std::string>(*v);
	// "2abc" reads as true through atoi, but "TRUE" reads as false, since it is not in the list
	// and atoi gives 0.
	return s == "YES" || s == "yes" || s == "true" || std::atoi(s.c_str()) != 0;
}

int UserDefaults::integerForKey(const std::string& key) const {
	const Value* v = find(key);
	if (v == nullptr) return 0;
	if (auto b = std::get_if<bool>(v)) return *b ? 1 : 0;
	if (auto i = std::get_if<int>(v)) return *i;
	// atoi reads a leading number: "42px" gives 42, and text with no leading digits gives 0.
	return std::atoi(std::get<std::string>(*v).c_str());
}

std::string UserDefaults::stringForKey(const std::string& key) const {
	const Value* v = find(key);
	if (v == nullptr) return "";
	if (auto s = std::get_if<std::string>(v)) return *s;
	// Reuses encode() and drops its type prefix: true gives "true", and 7 gives "7".
	const std::string text = encode(*v);
	return text.substr(text.find(':') + 1);
}

// The setters change memory only, and any earlier alternative is replaced; nothing reaches the
// file until synchronize().
void UserDefaults::setBool(bool value, const std::string& key) { values[key] = value; }
void UserDefaults::setInteger(int value, const std::string& key) { values[key] = value; }
void UserDefaults::setString(const std::string& value, const std::string& key) { values[key] = value; }

bool UserDefaults::synchronize() {
	if (filePath.empty()) {
		ofConsoleLine()
		        << "UserDefaults :: synchronize : no home folder (HOME is unset and the user database names none); "
		           "the user defaults are not written";
		return false;
	}
	if (unreadable) {
		ofConsoleLine() << "UserDefaults :: synchronize : not replacing " << filePath << ", which could not be read";
		return false;
	}
	// Links are resolved first, so the folder that is created is the one the real file lives in.
	const std::string target = ofSafeFile::resolveLinks(filePath);
	const auto slash = target.rfind('/');
	// A path with no slash needs no folder to be made.
	if (slash != std::string::npos && !makeDirectories(target.substr(0, slash))) {
		ofConsoleLine() << "UserDefaults :: synchronize : cannot create the folder of " << filePath << ": "
		                << std::strerror(errno);
		return false;
	}
	if (malformedLines) {
		// Lines we could not read may be someone's values: they go aside, not away.
		std::string reason;
		// keepAside() returns an empty name on failure and fills in `reason`.
		const std::string aside = ofSafeFile::keepAside(filePath, reason);
		if (aside.empty()) {
			ofConsoleLine() << "UserDefaults :: synchronize : not replacing " << filePath
			                << ", which has lines that could not be read: it " << reason;
			return false;
		}
		ofConsoleLine() << "UserDefaults :: synchronize : kept " << filePath
		                << ", which has lines that could not be read, as " << aside;
		// Cleared so that later synchronize() calls replace the file directly instead of keeping
		// it aside again.
		malformedLines = false;
	}
	std::ostringstream out;
	out << kHeader << "\n";
	// The map is ordered, so keys are written sorted, and only `values` are written.
	for (const auto& [key, value] : values) {
		out << key << "=" << encode(value) << "\n";
	}
	std::string reason;
	if (!ofSafeFile::write(filePath, out.str(), reason)) {
		ofConsoleLine() << "UserDefaults :: synchronize : cannot write " << filePath << ": it " << reason;
		return false;
	}
	return true;
}
