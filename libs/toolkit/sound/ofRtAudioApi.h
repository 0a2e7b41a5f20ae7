#pragma once
// The RtAudio back end that the sound streams and the album-track player open, chosen once per
// process: PulseAudio when a server answers (device names then match the device layer's),
// otherwise RtAudio's own choice. Probing a missing server or a machine without sound cards makes
// RtAudio and ALSA print lines of their own to standard error, dozens of them; the program's
// device layer says once that there is no sound server, so theirs are kept off the terminal.
#include <rtaudio/RtAudio.h>

class ofRtAudioApi {
public:
	static RtAudio::Api api();
	// False when the chosen back end has no device at all: nothing can open, so callers stay
	// silent without probing (and printing) again.
	static bool hasDevices();

private:
	struct Choice {
		RtAudio::Api api = RtAudio::UNSPECIFIED;
		bool hasDevices = true;
	};
	static const Choice& choice();
	static Choice probe();
};
