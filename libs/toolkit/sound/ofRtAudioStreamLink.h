#pragma once
// An open RtAudio stream and what its callback thread reaches of the object that opened it (the
// owner). RtAudio's stop and close join the callback thread, and a sound server that dies at the
// wrong moment can hold that thread for good; RtAudio also reports a failed read or write on that
// thread, after the callback, without saying for which stream.
//
// So the owner never stops or closes the stream itself: release() takes the owner away (callbacks
// then find none and stop the stream from their own thread), and closes the stream on a thread of
// its own, waiting for it only up to a deadline. A stream that does not close by then stays with
// that thread, and with it this link, which whatever RtAudio calls back later still finds.
#include <rtaudio/RtAudio.h>

#include <atomic>
#include <memory>
#include <string>

class ofRtAudioStreamLink {
public:
	ofRtAudioStreamLink(std::unique_ptr<RtAudio> audio, void* owner);
	~ofRtAudioStreamLink();
	ofRtAudioStreamLink(const ofRtAudioStreamLink&) = delete;
	ofRtAudioStreamLink& operator=(const ofRtAudioStreamLink&) = delete;

	RtAudio& audio() { return *rtAudio; }

	// Callback thread, around everything that touches the owner: enter() returns it, or null once it
	// let go; every enter() is followed by leave(). Wait-free, no allocation.
	void* enter();
	void leave();
	// The link whose callback last ran on this thread; null on every other thread.
	static ofRtAudioStreamLink* ofThisThread();
	// A failed read or write on RtAudio's error text.
	static bool isReadOrWriteError(const std::string& text);

	// The sound server went away under this stream (set from any thread).
	void markLost() { lost.store(true); }
	bool isLost() const { return lost.load(); }

	// Main thread: the owner lets go (a callback inside enter() now is waited out: callbacks are
	// short and never block) and the stream is closed on a thread of its own. True when it closed
	// within `seconds`; otherwise it is left to that thread (with 0 it is never waited for).
	static bool release(std::shared_ptr<ofRtAudioStreamLink> link, double seconds);

private:
	std::unique_ptr<RtAudio> rtAudio;
	std::atomic<void*> owner;
	std::atomic<int> inside{0};
	std::atomic<bool> lost{false};
};
