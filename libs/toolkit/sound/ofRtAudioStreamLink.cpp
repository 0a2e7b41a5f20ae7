#include "ofRtAudioStreamLink.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

thread_local ofRtAudioStreamLink* linkOfThisThread = nullptr;

// Closes the stream (joining its callback thread) and frees RtAudio.
void closeAndFree(std::unique_ptr<RtAudio>& audio) {
	try {
		if (audio && audio->isStreamOpen()) audio->closeStream();
	} catch (const std::exception&) {
		// Closed as far as it goes: nothing more to do with it.
	}
	audio.reset();
}

} // namespace

ofRtAudioStreamLink::ofRtAudioStreamLink(std::unique_ptr<RtAudio> audio, void* owner)
    : rtAudio(std::move(audio)), owner(owner) {}

ofRtAudioStreamLink::~ofRtAudioStreamLink() { closeAndFree(rtAudio); }

void* ofRtAudioStreamLink::enter() {
	linkOfThisThread = this;
	inside.fetch_add(1);
	return owner.load();
}

void ofRtAudioStreamLink::leave() { inside.fetch_sub(1); }

ofRtAudioStreamLink* ofRtAudioStreamLink::ofThisThread() { return linkOfThisThread; }

bool ofRtAudioStreamLink::isReadOrWriteError(const std::string& text) {
	return text.find("read error") != std::string::npos || text.find("write error") != std::string::npos;
}

bool ofRtAudioStreamLink::release(std::shared_ptr<ofRtAudioStreamLink> link, double seconds) {
	if (!link) return true;
	// Sequentially consistent: either a callback's enter() sees no owner, or this sees it inside.
	link->owner.store(nullptr);
	while (link->inside.load() > 0) std::this_thread::yield();

	struct Done {
		std::mutex mutex;
		std::condition_variable changed;
		bool done = false;
	};
	auto state = std::make_shared<Done>();
	try {
		std::thread([state, link]() mutable {
			closeAndFree(link->rtAudio);
			link.reset();
			std::lock_guard<std::mutex> lock(state->mutex);
			state->done = true;
			state->changed.notify_all();
		}).detach();
	} catch (const std::system_error&) {
		closeAndFree(link->rtAudio); // no thread to spare: here, without a deadline
		return true;
	}
	link.reset();
	std::unique_lock<std::mutex> lock(state->mutex);
	return state->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state->done; });
}
