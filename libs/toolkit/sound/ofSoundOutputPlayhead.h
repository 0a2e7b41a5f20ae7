#pragma once
// Plays a decoded sound through an RtAudio output stream; the stream's callback
// advances the playhead. The callback shares only atomics with the main thread,
// and reads the decoded samples, which stay unchanged while the stream is open.
#include <atomic>
#include <memory>

#include "ofSoundPcm.h"
#include "ofSoundPlayhead.h"

class RtAudio;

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

	// Master gain applied by every output stream.
	static void setMasterVolume(float volume);

	// The stream's render step (audio thread): fills frames x channels interleaved floats.
	void render(float* out, unsigned frames, unsigned channels);

private:
	std::shared_ptr<const ofSoundPcm> pcm;
	std::unique_ptr<RtAudio> dac;
	unsigned outChannels = 2;
	std::atomic<uint64_t> frame{0};
	std::atomic<bool> paused{false};
	std::atomic<bool> loop{false};
	std::atomic<float> volume{1.0f};
};
