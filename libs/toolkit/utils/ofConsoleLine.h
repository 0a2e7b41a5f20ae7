#pragma once
// One line for the console, written whole when the statement ends:
//
//   ofConsoleLine() << "UserDefaults :: load : " << path << " " << reason;
//   ofConsoleLine(ofConsoleLine::To::Error) << "GtkRuntime :: start : no X display";
//
// Several threads print at once (the main thread, the device layer's, listener queues), and the
// log is often one file for both streams: a line streamed in pieces, or its text and newline
// written apart, lets another thread's line land inside it.
#include <sstream>
#include <string>

class ofConsoleLine {
public:
	enum class To { Output, Error };

	explicit ofConsoleLine(To to = To::Output) : to(to) {}
	~ofConsoleLine() { write(to, text.str()); }
	ofConsoleLine(const ofConsoleLine&) = delete;
	ofConsoleLine& operator=(const ofConsoleLine&) = delete;

	template <class T>
	ofConsoleLine& operator<<(const T& value) {
		text << value;
		return *this;
	}

	// The line and its newline in one write, flushed.
	static void write(To to, const std::string& line);

private:
	To to;
	std::ostringstream text;
};
