/*
 * Keeps the owner reachable from RtAudio's callback thread only between enter() and leave().
 * release() clears the owner and then spins until the inside count falls to zero, so no callback
 * still holds the old owner when the link passes to an ofRtAudioStreamClosing. enter() also
 * records the link in a thread-local pointer, which stays set after leave().
 */
#include "ofRtAudioStreamLink.h"

#include "ofRtAudioStreamClosing.h"

#include <exception>
#include <thread>

namespace {

thread_local ofRtAudioStreamLink* linkOfThisThread = nullptr;

} // namespace

ofRtAudioStreamLink::ofRtAudioStreamLink(std::unique_ptr<RtAudio> audio, void* owner, uint32_t serverCookie)
    : rtAudio(std::move(audio)), owner(owner), cookie(serverCookie) {}

ofRtAudioStreamLink::~ofRtAudioStreamLink() { closeAndFree(); }

void ofRtAudioStreamLink::closeAndFree() {
	try {
		if (rtAudio && rtAudio->isStreamOpen()) rtAudio->closeStream();
	} catch (const std::exception&) {
		// Closed as far as it goes: nothing more to do with it.
	}
	rtAudio.reset();
}

void* ofRtAudioStreamLink::enter() {
	linkOfThisThread = this;
	// Counted before the owner is read: release() stores null first and then waits for zero, so
	// any callback that read a non-null owner is still counted when release() looks.
	inside.fetch_add(1);
	return owner.load();
}

void ofRtAudioStreamLink::leave() { inside.fetch_sub(1); }

ofRtAudioStreamLink* ofRtAudioStreamLink::ofThisThread() { return linkOfThisThread; }

bool ofRtAudioStreamLink::isReadOrWriteError(const std::string& text) {
	return text.find("read error") != std::string::npos || text.find("write error") != std::string::npos;
}

std::shared_ptr<ofRtAudioStreamClosing> ofRtAudioStreamLink::release(std::shared_ptr<ofRtAudioStreamLink> link,
                                                                     std::string module, std::string givenUpLine) {
	if (!link) return nullptr;
	// Sequentially consistent: either a callback's enter() sees no owner, or this sees it inside.
	link->owner.store(nullptr);
	while (link->inside.load() > 0) std::this_thread::yield();
	return std::make_shared<ofRtAudioStreamClosing>(std::move(link), std::move(module), std::move(givenUpLine));
}
