#include "ofConsoleLine.h"

#include <iostream>

void ofConsoleLine::write(To to, const std::string& line) {
	std::ostream& out = to == To::Output ? std::cout : std::cerr;
	// Synchronised with stdio, one insertion is one fwrite, which holds the stream's lock for the
	// whole line; the flush empties the buffer, so the other stream, often the same file, never
	// writes beside half a line.
	out << (line + '\n') << std::flush;
}
