#pragma once
// A stream closing on a thread of its own (made by ofRtAudioStreamLink::release). RtAudio's close
// waits for the stream's callback thread, which waits for its read or write, which waits on the
// sound server: a capture on an idle loopback monitor waits for the monitor's next block, and an
// output on an idle null sink for room in its buffer, a second or two away; on a server that does
// not answer it waits for as long as the server does.
//
// So nobody waits for a close during the show. The owner keeps the closes that have not ended and
// settles them at its own end: on the server it was opened on, still answering, a close is only
// slow, and ends on its own thread without a word; otherwise it gets up to kCloseSeconds from its
// start, and is given up with its line if still open then.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ofRtAudioStreamLink;

class ofRtAudioStreamClosing {
public:
	ofRtAudioStreamClosing(std::shared_ptr<ofRtAudioStreamLink> link, std::string module, std::string givenUpLine);
	~ofRtAudioStreamClosing();
	ofRtAudioStreamClosing(const ofRtAudioStreamClosing&) = delete;
	ofRtAudioStreamClosing& operator=(const ofRtAudioStreamClosing&) = delete;

	// Main thread. A close whose thread could not start is started again here, never run inline.
	bool isDone();
	bool waitFor(double seconds);

	// Main thread, once a frame: forgets the closes that ended.
	static void prune(std::vector<std::shared_ptr<ofRtAudioStreamClosing>>& closes);
	// Main thread, at the owner's end: asks the server, and until it answers waits for each close up
	// to kCloseSeconds from its start (all together); logs each one still open whose server does not
	// answer then, and forgets them all.
	static void settle(std::vector<std::shared_ptr<ofRtAudioStreamClosing>>& closes);

	// True on a thread that closes a stream (RtAudio may report errors there; nothing listens).
	static bool onThisThread();

	static constexpr double kCloseSeconds = 1.0;

private:
	struct State;
	bool startThread();

	std::shared_ptr<State> state;
	uint32_t cookie;
	uint64_t startedMicros;
	std::string module;
	std::string givenUpLine;
};
