/*
 * Opens an RtAudio stream on a detached thread that shares a State with the opening object; its
 * mutex guards every field, and its condition variable wakes waitFor when ended is set. run() asks
 * the sound server first, only under PulseAudio, and returns NoAnswer without calling RtAudio when
 * the server is silent. Otherwise it opens the stream, may start it, and publishes the link, the
 * block size, the messages kept through keep() and any failure text. abandon() sets abandoned, so
 * a stream that opens afterwards is never handed over and is dropped at the end of run().
 */
#include "ofRtAudioStreamOpening.h"

#include "ofRtAudioApi.h"
#include "ofRtAudioStreamLink.h"
#include "ofSoundServerCheck.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Points at run's local message list while that thread calls RtAudio; null on every other thread,
// so keep() returns false there.
thread_local std::vector<ofRtAudioStreamOpening::Message>* keeping = nullptr;

} // namespace

struct ofRtAudioStreamOpening::State {
	std::mutex mutex;
	std::condition_variable changed;
	bool ended = false;
	bool answered = false;
	bool abandoned = false;
	Outcome outcome = Outcome::Pending;
	std::shared_ptr<ofRtAudioStreamLink> link;
	unsigned int frames = 0;
	std::vector<Message> messages;
	std::string failure;
};

ofRtAudioStreamOpening::ofRtAudioStreamOpening()
    : state(std::make_shared<State>()), started(ofSoundServerCheck::nowMicros()) {}

std::shared_ptr<ofRtAudioStreamOpening> ofRtAudioStreamOpening::start(const Settings& settings, void* owner,
                                                                      bool startWhenOpen) {
	// Built with new because the constructor is private, which make_shared could not reach.
	std::shared_ptr<ofRtAudioStreamOpening> opening(new ofRtAudioStreamOpening());
	try {
		// The thread holds its own reference to the State and its own copy of the settings, so it
		// can finish after the opening object is gone.
		std::thread(&ofRtAudioStreamOpening::run, opening->state, settings, owner, startWhenOpen).detach();
	} catch (const std::system_error& e) {
		// No thread to open on: it failed, and is tried again as any failed open is.
		std::lock_guard<std::mutex> lock(opening->state->mutex);
		opening->state->ended = true;
		opening->state->outcome = Outcome::Failed;
		opening->state->failure = e.what();
	}
	return opening;
}

ofRtAudioStreamOpening::~ofRtAudioStreamOpening() {
	// A link still held here had opened and was never taken; release hands it to a close of its
	// own, and the returned close is not kept.
	if (auto link = abandon()) ofRtAudioStreamLink::release(std::move(link));
}

void ofRtAudioStreamOpening::run(std::shared_ptr<State> state, Settings settings, void* owner, bool startWhenOpen) {
	ofSoundServerCheck::Answer server;
	// Any API other than PulseAudio is treated as answering without being asked.
	server.verdict = ofSoundServerCheck::Verdict::Answers;
	if (ofRtAudioApi::api() == RtAudio::LINUX_PULSE) server = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
	if (server.verdict == ofSoundServerCheck::Verdict::Silent) {
		std::lock_guard<std::mutex> lock(state->mutex);
		state->ended = true;
		state->outcome = Outcome::NoAnswer;
		state->changed.notify_all();
		return;
	}
	{
		std::lock_guard<std::mutex> lock(state->mutex);
		// Any verdict other than Silent still goes on to RtAudio, but only Answers sets answered.
		state->answered = server.verdict == ofSoundServerCheck::Verdict::Answers;
		if (state->abandoned) {
			// Let go before RtAudio was called: nothing to open.
			state->ended = true;
			state->outcome = Outcome::Failed;
			state->changed.notify_all();
			return;
		}
	}
	// A server that is gone is left to RtAudio, which says why nothing opens, as it always did.
	std::vector<Message> said;
	keeping = &said;
	Outcome outcome = Outcome::Failed;
	std::string failure;
	unsigned int frames = settings.frames;
	std::shared_ptr<ofRtAudioStreamLink> link;
	try {
		// The call mutex is held until the end of the try block, so it is released before the
		// state lock below is taken.
		std::lock_guard<std::timed_mutex> calls(ofRtAudioApi::callMutex());
		auto made = std::make_unique<RtAudio>(ofRtAudioApi::api());
		made->showWarnings(settings.showWarnings);
		RtAudio& audio = *made;
		// From here the link owns RtAudio, so a throw below still frees it when link is dropped;
		// link.get() is the user pointer each stream callback receives.
		link = std::make_shared<ofRtAudioStreamLink>(std::move(made), owner, server.cookie);
		RtAudio::StreamParameters inParams, outParams;
		if (settings.inChannels > 0) {
			inParams.deviceId =
			        settings.inDeviceID >= 0 ? unsigned(settings.inDeviceID) : audio.getDefaultInputDevice();
			inParams.nChannels = unsigned(settings.inChannels);
		}
		if (settings.outChannels > 0) {
			outParams.deviceId =
			        settings.outDeviceID >= 0 ? unsigned(settings.outDeviceID) : audio.getDefaultOutputDevice();
			outParams.nChannels = unsigned(settings.outChannels);
		}
		RtAudio::StreamOptions options;
		options.flags = settings.realtime ? RTAUDIO_SCHEDULE_REALTIME : 0;
		options.numberOfBuffers = settings.numberOfBuffers;
		options.priority = settings.realtime ? 1 : 0;
		// With no real-time scheduling and no buffer count, openStream gets no options at all.
		const bool plain = !settings.realtime && settings.numberOfBuffers == 0;
		// Output parameters come first in openStream. frames is passed by address and may come
		// back as the block size RtAudio chose.
		audio.openStream(settings.outChannels > 0 ? &outParams : nullptr, settings.inChannels > 0 ? &inParams : nullptr,
		                 RTAUDIO_FLOAT32, settings.sampleRate, &frames, settings.callback, link.get(),
		                 plain ? nullptr : &options, settings.errorCallback);
		// An open that did not throw but left no stream open stays Failed, with empty failure
		// text; the kept messages may say why.
		if (audio.isStreamOpen()) outcome = Outcome::Opened;
	} catch (const std::exception& e) {
		failure = e.what();
	}
	{
		std::lock_guard<std::mutex> lock(state->mutex);
		// Checked under the lock abandon() takes: if abandon ran first, the stream is never
		// started; if it runs later, it finds the started link in state and returns it.
		if (outcome == Outcome::Opened && startWhenOpen && !state->abandoned) {
			// Started here, under the lock, so that the owner either lets go before or gets it running.
			try {
				link->audio().startStream();
				if (!link->audio().isStreamRunning()) outcome = Outcome::Failed;
			} catch (const std::exception& e) {
				failure = e.what();
				outcome = Outcome::Failed;
			}
		}
		state->ended = true;
		state->outcome = outcome;
		state->frames = frames;
		state->messages = std::move(said);
		state->failure = std::move(failure);
		// A stream opened after abandon stays in the local link and is closed by the reset below,
		// outside the lock.
		if (outcome == Outcome::Opened && !state->abandoned) state->link = std::move(link);
		state->changed.notify_all();
	}
	keeping = nullptr;
	// A stream nobody takes closes here, on this thread.
	link.reset();
}

bool ofRtAudioStreamOpening::waitFor(double seconds) {
	std::unique_lock<std::mutex> lock(state->mutex);
	// Zero or a negative time only reports, without waiting; hasEnded relies on this.
	if (seconds <= 0) return state->ended;
	return state->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state->ended; });
}

bool ofRtAudioStreamOpening::serverAnswered() {
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->answered;
}

ofRtAudioStreamOpening::Outcome ofRtAudioStreamOpening::outcome() {
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->outcome;
}

std::shared_ptr<ofRtAudioStreamLink> ofRtAudioStreamOpening::take() {
	std::lock_guard<std::mutex> lock(state->mutex);
	// Moved out, so a second take returns null.
	return std::move(state->link);
}

unsigned int ofRtAudioStreamOpening::frames() {
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->frames;
}

std::vector<ofRtAudioStreamOpening::Message> ofRtAudioStreamOpening::messages() {
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->messages;
}

std::string ofRtAudioStreamOpening::failure() {
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->failure;
}

std::shared_ptr<ofRtAudioStreamLink> ofRtAudioStreamOpening::abandon() {
	std::lock_guard<std::mutex> lock(state->mutex);
	state->abandoned = true;
	return std::move(state->link);
}

bool ofRtAudioStreamOpening::keep(RtAudioError::Type type, const std::string& text) {
	if (!keeping) return false;
	// Warnings and debug warnings are kept as non-errors; every other type counts as an error.
	keeping->push_back({type != RtAudioError::WARNING && type != RtAudioError::DEBUG_WARNING, text});
	return true;
}
