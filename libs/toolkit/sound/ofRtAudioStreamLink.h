#pragma once
// An open RtAudio stream and what its callback thread reaches of the object that opened it (the
// owner). RtAudio's stop and close join the callback thread, and a sound server that dies at the
// wrong moment, or holds its connections, can hold that thread for good; RtAudio also reports a
// failed read or write on that thread, after the callback, without saying for which stream.
//
// So the owner never stops or closes the stream itself: release() takes the owner away (callbacks
// then find none and stop the stream from their own thread), and the stream closes on a thread of
// its own (ofRtAudioStreamClosing), which whatever RtAudio calls back later still finds.
#include <rtaudio/RtAudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ofRtAudioStreamClosing;

class ofRtAudioStreamLink {
public:
	// `serverCookie`: the sound server the stream was opened on (ofSoundServerCheck), 0 if none.
	ofRtAudioStreamLink(std::unique_ptr<RtAudio> audio, void* owner, uint32_t serverCookie = 0);
	~ofRtAudioStreamLink();
	ofRtAudioStreamLink(const ofRtAudioStreamLink&) = delete;
	ofRtAudioStreamLink& operator=(const ofRtAudioStreamLink&) = delete;

	RtAudio& audio() { return *rtAudio; }
	uint32_t serverCookie() const { return cookie; }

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
	// short and never block) and the stream closes on a thread of its own; nothing here waits for
	// it. `module` and `givenUpLine`: what ofRtAudioStreamClosing::settle logs if it is given up.
	static std::shared_ptr<ofRtAudioStreamClosing> release(std::shared_ptr<ofRtAudioStreamLink> link,
	                                                       std::string module = {}, std::string givenUpLine = {});
	// Closes the stream (joining its callback thread) and frees RtAudio: on a closing thread only.
	void closeAndFree();

private:
	std::unique_ptr<RtAudio> rtAudio;
	std::atomic<void*> owner;
	std::atomic<int> inside{0};
	std::atomic<bool> lost{false};
	const uint32_t cookie;
};
