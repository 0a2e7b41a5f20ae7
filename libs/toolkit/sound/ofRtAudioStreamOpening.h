#pragma once
// An RtAudio stream opened on a thread of its own. RtAudio's PulseAudio back end lists the devices
// and connects at every open, with no time limit: a server that does not answer would hold the
// caller for as long as it does not. The thread asks the server first (ofSoundServerCheck) and
// does not call RtAudio at all when it is silent; the caller waits for the outcome only as long as
// it chooses, and looks again later (once a frame).
#include <rtaudio/RtAudio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ofRtAudioStreamLink;

class ofRtAudioStreamOpening {
public:
	struct Settings {
		int outChannels = 0;
		int inChannels = 0;
		int outDeviceID = -1; // -1: the default device
		int inDeviceID = -1;
		unsigned int sampleRate = 44100;
		unsigned int frames = 512;
		unsigned int numberOfBuffers = 0;
		bool realtime = false;
		bool showWarnings = false;
		RtAudioCallback callback = nullptr;
		RtAudioErrorCallback errorCallback = nullptr;
	};
	// Failed: RtAudio did not open it (messages() and failure() say why); NoAnswer: the server did
	// not answer, RtAudio was not called.
	enum class Outcome { Pending, Opened, Failed, NoAnswer };
	struct Message {
		bool error; // otherwise a warning
		std::string text;
	};

	// Starts opening a stream whose callbacks reach `owner`. With `startWhenOpen` the thread starts
	// it too, unless the owner let go meanwhile.
	static std::shared_ptr<ofRtAudioStreamOpening> start(const Settings& settings, void* owner, bool startWhenOpen);
	~ofRtAudioStreamOpening(); // a stream still held here goes to a close of its own
	ofRtAudioStreamOpening(const ofRtAudioStreamOpening&) = delete;
	ofRtAudioStreamOpening& operator=(const ofRtAudioStreamOpening&) = delete;

	// True once it ended (also after the wait, or at once with 0).
	bool waitFor(double seconds);
	bool hasEnded() { return waitFor(0); }
	// The server answered the opening's question: RtAudio is at work (see ofSoundServerCheck::waitForCall).
	bool serverAnswered();
	Outcome outcome();
	// Once ended: the stream (null unless Opened; taken once) and the block size RtAudio chose.
	std::shared_ptr<ofRtAudioStreamLink> take();
	unsigned int frames();
	// What RtAudio said while opening (warnings and errors in order, then what it threw).
	std::vector<Message> messages();
	std::string failure();
	uint64_t startedMicros() const { return started; }

	// The owner lets go: a stream not opened yet is never started, and closes on the opening
	// thread; one that opened is returned, for the caller to release.
	std::shared_ptr<ofRtAudioStreamLink> abandon();

	// RtAudio's error callback, first thing: on an opening thread it keeps what RtAudio says and
	// returns true; elsewhere false.
	static bool keep(RtAudioError::Type type, const std::string& text);

private:
	struct State;
	ofRtAudioStreamOpening();
	static void run(std::shared_ptr<State> state, Settings settings, void* owner, bool startWhenOpen);

	std::shared_ptr<State> state;
	uint64_t started;
};
