#pragma once
// The RtAudio back end that the sound streams and the album-track player open, chosen once per
// process: PulseAudio when a server answers (device names then match the device layer's),
// otherwise RtAudio's own choice. Probing a missing server or a machine without sound cards makes
// RtAudio and ALSA print lines of their own to standard error, dozens of them; the program's
// device layer says once that there is no sound server, so theirs are kept off the terminal.
//
// RtAudio's PulseAudio calls wait on the server with no time limit. The probe asks the server
// first (ofSoundServerCheck): one that is there but does not answer is taken as the back end, and
// its streams wait for it as for a server that went away. The device list is made on a thread of
// its own and waited for only briefly.
#include "ofSoundDevice.h"

#include <rtaudio/RtAudio.h>

#include <mutex>
#include <string>
#include <vector>

class ofRtAudioApi {
public:
	static RtAudio::Api api();
	// False when the chosen back end has no device at all: nothing can open, so callers stay
	// silent without probing (and printing) again.
	static bool hasDevices();

	// Held by every call into RtAudio that lists devices or opens a stream, none of them on the main
	// thread: RtAudio's PulseAudio back end keeps one device list for the whole process and fills it
	// again at each of those calls. Taken for good once the process ends (the list goes with it).
	static std::timed_mutex& callMutex();

	// The back end's devices, listed on a thread of its own (one at a time) that asks the server
	// first; waited for as ofSoundServerCheck::waitForCall says (the first list of a run until the
	// server answered or did not). The list found last while the server does not answer or the
	// listing takes longer. `error`: what RtAudio said when the listing failed.
	static std::vector<ofSoundDevice> deviceList(std::string* error = nullptr);

private:
	struct Choice {
		RtAudio::Api api = RtAudio::UNSPECIFIED;
		bool hasDevices = true;
	};
	static const Choice& choice();
	static Choice probe();
	static void endCalls();
};
