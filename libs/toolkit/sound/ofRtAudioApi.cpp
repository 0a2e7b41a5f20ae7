#include "ofRtAudioApi.h"

#include "ofLog.h"
#include "ofSoundServerCheck.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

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

// A result made on a thread of its own, waited for with a deadline.
template <typename T>
struct Pending {
	std::mutex mutex;
	std::condition_variable changed;
	bool done = false;
	T result{};
	std::string error;

	bool waitFor(double seconds) {
		std::unique_lock<std::mutex> lock(mutex);
		return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; });
	}
	void finish(T made, std::string why) {
		std::lock_guard<std::mutex> lock(mutex);
		result = std::move(made);
		error = std::move(why);
		done = true;
		changed.notify_all();
	}
};

// Makes the result with RtAudio's calls to itself; what `make` throws is the error.
template <typename T, typename Make>
void runCall(Pending<T>& pending, const Make& make) {
	T result{};
	std::string error;
	try {
		std::lock_guard<std::timed_mutex> calls(ofRtAudioApi::callMutex());
		result = make();
	} catch (const std::exception& e) {
		error = e.what();
	}
	pending.finish(std::move(result), std::move(error));
}

// Runs `make` on a thread of its own, with RtAudio's calls to itself. Null when no thread starts.
template <typename T, typename Make>
std::shared_ptr<Pending<T>> startPending(Make make) {
	auto pending = std::make_shared<Pending<T>>();
	try {
		std::thread([pending, make] { runCall(*pending, make); }).detach();
	} catch (const std::system_error&) {
		return nullptr;
	}
	return pending;
}

// A device list made on a thread of its own, which asks the server first.
struct DeviceListing : Pending<std::vector<ofSoundDevice>> {
	bool answered = false;
	bool noAnswer = false;

	bool serverAnswered() {
		std::lock_guard<std::mutex> lock(mutex);
		return answered;
	}
};

// The listing in flight and the list found last. Never destroyed: a listing may outlive main.
struct Devices {
	std::mutex mutex;
	std::shared_ptr<DeviceListing> listing;
	std::vector<ofSoundDevice> last;
	bool found = false; // a list came back once
};

bool found(Devices& d) {
	std::lock_guard<std::mutex> lock(d.mutex);
	return d.found;
}

// At the end of the process: how long the server is asked, and a call in flight waited for.
constexpr double kEndQuestionSeconds = 0.25;
constexpr double kEndCallSeconds = 3.0;

// The first list's longest wait: the server's answer, then RtAudio's work on a busy machine.
constexpr double kFirstListSeconds = ofSoundServerCheck::kSeconds + ofSoundServerCheck::kAnsweredWaitSeconds;

Devices& devices() {
	static auto* d = new Devices;
	return *d;
}

std::vector<ofSoundDevice> listDevices() {
	std::vector<ofSoundDevice> list;
	RtAudio rt(ofRtAudioApi::api());
	rt.showWarnings(false);
	const unsigned int count = rt.getDeviceCount();
	for (unsigned int i = 0; i < count; ++i) {
		const RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
		ofSoundDevice d;
		d.name = info.name;
		d.deviceID = int(i);
		d.inputChannels = info.inputChannels;
		d.outputChannels = info.outputChannels;
		d.isDefaultInput = info.isDefaultInput;
		d.isDefaultOutput = info.isDefaultOutput;
		d.sampleRates = info.sampleRates;
		list.push_back(d);
	}
	return list;
}

std::shared_ptr<DeviceListing> startListing() {
	auto listing = std::make_shared<DeviceListing>();
	try {
		std::thread([listing] {
			if (ofRtAudioApi::api() == RtAudio::LINUX_PULSE) {
				const ofSoundServerCheck::Answer server = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
				const bool silent = server.verdict == ofSoundServerCheck::Verdict::Silent;
				{
					std::lock_guard<std::mutex> lock(listing->mutex);
					listing->answered = server.verdict == ofSoundServerCheck::Verdict::Answers;
					listing->noAnswer = silent;
				}
				if (silent) {
					listing->finish({}, {});
					return;
				}
			}
			runCall(*listing, listDevices);
		}).detach();
	} catch (const std::system_error&) {
		return nullptr;
	}
	return listing;
}

} // namespace

RtAudio::Api ofRtAudioApi::api() { return choice().api; }

bool ofRtAudioApi::hasDevices() { return choice().hasDevices; }

std::timed_mutex& ofRtAudioApi::callMutex() {
	// Never destroyed: a call may still run on its thread while the process ends.
	static auto* m = [] {
		auto* made = new std::timed_mutex;
		std::atexit(&endCalls);
		return made;
	}();
	return *m;
}

void ofRtAudioApi::endCalls() {
	// RtAudio's device list is one of the library's statics, destroyed after this returns: no call
	// may begin after it. One in flight ends soon on a server that answers (a few seconds on a very
	// busy machine); on one that does not, it waits for as long, and only a moment is given to it.
	if (callMutex().try_lock()) return;
	const bool answers = ofSoundServerCheck::ask(kEndQuestionSeconds).verdict == ofSoundServerCheck::Verdict::Answers;
	(void)callMutex().try_lock_for(std::chrono::duration<double>(answers ? kEndCallSeconds : kEndQuestionSeconds));
}

const ofRtAudioApi::Choice& ofRtAudioApi::choice() {
	static const Choice chosen = probe();
	return chosen;
}

ofRtAudioApi::Choice ofRtAudioApi::probe() {
	// For the whole run: ALSA repeats the same complaint at every enumeration of a missing card.
	snd_lib_error_set_handler(&ignoreAlsaError);
	Choice c;
	const ofSoundServerCheck::Answer server = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
	if (server.verdict == ofSoundServerCheck::Verdict::Silent) {
		// There, but holding its connections: its streams wait for it to answer.
		c.api = RtAudio::LINUX_PULSE;
		return c;
	}
	if (server.verdict == ofSoundServerCheck::Verdict::Answers) {
		// It answered a moment ago, and may be held since: counted on a thread of its own.
		auto count = startPending<unsigned int>([] {
			RtAudio pulse(RtAudio::LINUX_PULSE);
			pulse.showWarnings(false);
			return pulse.getCurrentApi() == RtAudio::LINUX_PULSE ? pulse.getDeviceCount() : 0u;
		});
		if (!count || !count->waitFor(ofSoundServerCheck::kSeconds) || count->result > 0) {
			c.api = RtAudio::LINUX_PULSE;
			return c;
		}
	}
	CerrSwallowed quiet;
	try {
		RtAudio pulse(RtAudio::LINUX_PULSE);
		pulse.showWarnings(false);
		if (server.verdict == ofSoundServerCheck::Verdict::Gone && pulse.getCurrentApi() == RtAudio::LINUX_PULSE &&
		    pulse.getDeviceCount() > 0) {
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

std::vector<ofSoundDevice> ofRtAudioApi::deviceList(std::string* error) {
	if (!hasDevices()) return {};
	Devices& d = devices();
	std::shared_ptr<DeviceListing> listing;
	{
		std::lock_guard<std::mutex> lock(d.mutex);
		// One that found no answer says nothing of now: asked again.
		if (d.listing && d.listing->waitFor(0.0) && d.listing->noAnswer) d.listing.reset();
		if (!d.listing) d.listing = startListing();
		if (!d.listing) return d.last;
		listing = d.listing;
	}
	// Before the first list there is none to give instead: waited for until the server answered or
	// did not (once a run, a frame's wait at most then).
	const bool ended = found(d) ? ofSoundServerCheck::waitForCall(*listing)
	                            : listing->waitFor(ofSoundServerCheck::mayWait() ? kFirstListSeconds : 0.0);
	std::lock_guard<std::mutex> lock(d.mutex);
	if (!ended) return d.last;
	if (d.listing == listing) d.listing.reset();
	if (listing->noAnswer) return d.last;
	if (!listing->error.empty()) {
		if (error) *error = listing->error;
		return {};
	}
	d.last = listing->result;
	d.found = true;
	return d.last;
}
