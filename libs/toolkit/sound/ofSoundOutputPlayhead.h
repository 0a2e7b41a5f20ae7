#pragma once
// Plays a decoded sound through an RtAudio output stream; the stream's callback
// advances the playhead. The callback shares only atomics with the main thread,
// and reads the decoded samples, which stay unchanged while the stream is open.
//
// When the sound server goes away, writes fail at once and RtAudio would call back as fast as it
// can: the block whose write failed is taken back, the stream stops, and the playhead goes on
// from there on the clock, silently, as when no output opens (one warning says so). Once a
// second, reopenIfLost() tries a new stream; when a server answers, the sound is heard again from
// the clock's position.
#include <atomic>
#include <memory>

#include "ofSoundClockPlayhead.h"
#include "ofSoundPcm.h"
#include "ofSoundPlayhead.h"

class ofRtAudioStreamLink;

class ofSoundOutputPlayhead : public ofSoundPlayhead {
public:
	// Opens an output stream (started by start()); null when no output device opens.
	static std::unique_ptr<ofSoundOutputPlayhead> open(std::shared_ptr<const ofSoundPcm> pcm);
	// A playhead without a stream: render() drives it (tests, offline use).
	explicit ofSoundOutputPlayhead(std::shared_ptr<const ofSoundPcm> pcm);
	~ofSoundOutputPlayhead() override; // closes the stream before the samples go

	void start(uint64_t frame) override;
	void seek(uint64_t frame) override;
	void setPaused(bool paused) override;
	void setLoop(bool loop) override;
	void setVolume(float volume) override;
	uint64_t getFrame() const override;
	void reopenIfLost() override;

	// Master gain applied by every output stream.
	static void setMasterVolume(float volume);
	static float getMasterVolume();

	// The stream's render step (audio thread): fills frames x channels interleaved floats.
	void render(float* out, unsigned frames, unsigned channels);
	// The last rendered block never reached the server (audio thread): take it back and stop.
	void writeFailed();
	// True once the output is lost; the playhead then runs on the clock.
	bool isLost() const { return lost.load(); }

	static constexpr double kCloseSeconds = 1.0;

private:
	std::shared_ptr<const ofSoundPcm> pcm;
	std::shared_ptr<ofRtAudioStreamLink> link;
	unsigned outChannels = 2;
	std::atomic<uint64_t> frame{0};
	std::atomic<bool> paused{false};
	std::atomic<bool> loop{false};
	std::atomic<float> volume{1.0f};
	std::atomic<uint64_t> blockBegin{0}, blockEnd{0}; // the last block rendered
	std::atomic<bool> lost{false};
	// Main thread: the clock that takes over once the output is lost.
	mutable std::unique_ptr<ofSoundClockPlayhead> clock;
	uint64_t nextReopenMicros = 0;
	bool takeOverByClock() const;
	// An open stream on the default output for this playhead, or null.
	std::shared_ptr<ofRtAudioStreamLink> openStream();
	// Waits up to `seconds` for the stream to close, then gives it up with a line (0: no wait, no line).
	void closeStream(double seconds);
};
