#include "ofRtAudioApi.h"

#include "ofLog.h"

#include <alsa/asoundlib.h>

#include <exception>
#include <iostream>
#include <sstream>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// RtAudio's PulseAudio back end writes a failed connection straight to std::cerr, whatever
// showWarnings says: catch what it writes while this lives.
class CerrSwallowed {
public:
	CerrSwallowed() : saved(std::cerr.rdbuf(swallowed.rdbuf())) {}
	~CerrSwallowed() { std::cerr.rdbuf(saved); }
	CerrSwallowed(const CerrSwallowed&) = delete;
	CerrSwallowed& operator=(const CerrSwallowed&) = delete;

private:
	std::ostringstream swallowed;
	std::streambuf* saved;
};

} // namespace

RtAudio::Api ofRtAudioApi::api() { return choice().api; }

bool ofRtAudioApi::hasDevices() { return choice().hasDevices; }

const ofRtAudioApi::Choice& ofRtAudioApi::choice() {
	static const Choice chosen = probe();
	return chosen;
}

ofRtAudioApi::Choice ofRtAudioApi::probe() {
	// For the whole run: ALSA repeats the same complaint at every enumeration of a missing card.
	snd_lib_error_set_handler(&ignoreAlsaError);
	Choice c;
	CerrSwallowed quiet;
	try {
		RtAudio pulse(RtAudio::LINUX_PULSE);
		pulse.showWarnings(false);
		if (pulse.getCurrentApi() == RtAudio::LINUX_PULSE && pulse.getDeviceCount() > 0) {
			c.api = RtAudio::LINUX_PULSE;
			return c;
		}
		RtAudio fallback;
		fallback.showWarnings(false);
		c.api = fallback.getCurrentApi();
		c.hasDevices = fallback.getDeviceCount() > 0;
	} catch (const std::exception& e) {
		ofLogError("ofRtAudioApi") << e.what();
		c.hasDevices = false;
	}
	// Verbose only: without a device there is no sound server either, and the device layer has
	// said so already.
	if (!c.hasDevices) ofLogVerbose("ofRtAudioApi") << "no audio devices found: sound streams stay closed";
	return c;
}
