#pragma once
// The program's report lines, the ones its users and tests read word for word: plain text, no
// level or module prefix, one whole line per statement.
//
//   ProgramLog() << "SetSamplerate Failed for " << name;              // standard output
//   ProgramLog(ProgramLog::To::System) << "Kelvory :: exit() ...";     // the system log
//
// The system log is standard error on this platform. A line is written whole when the statement
// ends (ofConsoleLine), so lines from the output-volume listener's queue, the device layer and the
// main thread never interleave. Numbers print as the standard streams print them.
//
// Traces for developers go through ofLog at verbose level instead.
#include "ofConsoleLine.h"

#include <string>

class ProgramLog : public ofConsoleLine {
public:
	enum class To { Output, System };

	explicit ProgramLog(To to = To::Output)
	    : ofConsoleLine(to == To::Output ? ofConsoleLine::To::Output : ofConsoleLine::To::Error) {}

	// printf-style text, for the lines whose numbers print as C formats do ("%f", "%i").
	static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};
