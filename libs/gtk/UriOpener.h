#pragma once
// Opens a web or mail address with the desktop's default handler through GIO; nothing goes through
// a shell. Tests put a recorder in its place so no browser starts.
#include <functional>
#include <string>

class UriOpener {
public:
	using Opener = std::function<bool(const std::string& uri)>;

	// False when the address could not be handed on; nothing is printed.
	static bool open(const std::string& uri);
	// Null puts the desktop's handler back.
	static void setOpener(Opener opener);
};
