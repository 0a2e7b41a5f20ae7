#pragma once
// A sound stream on RtAudio: 32-bit float samples, channels interleaved, one callback per block on
// RtAudio's audio thread, on the back end ofRtAudioApi chose; device ids index that back end's
// device list. A machine without any audio device gets an empty device list and no streams.
//
// A sound server that goes away makes every read and write fail at once, and RtAudio would call
// back as fast as it can: the stream notices the first failure, stops, and reopenLostStreams()
// (called once per frame by the run loop) logs the loss once and reopens it with the same
// settings as soon as a server answers again. A server killed while a capture holds part of a
// block deadlocks libpulse's side of that connection instead: the read never returns and nothing
// fails, so a running stream without a callback for kStallSeconds is taken for lost the same way.
//
// Such a stream cannot be stopped or closed either (RtAudio waits for its callback thread): every
// close goes through ofRtAudioStreamLink, waits at most kCloseSeconds, and gives the stream up with
// one line after that.
#include "ofBaseSoundStream.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ofRtAudioStreamLink;

class ofRtAudioSoundStream : public ofBaseSoundStream {
public:
	ofRtAudioSoundStream();
	~ofRtAudioSoundStream() override;
	ofRtAudioSoundStream(const ofRtAudioSoundStream&) = delete;
	ofRtAudioSoundStream& operator=(const ofRtAudioSoundStream&) = delete;

	std::vector<ofSoundDevice> getDeviceList() const override;
	void listDevices() const override;
	void setDeviceID(int deviceID) override;
	void setInDeviceID(int deviceID) override;
	void setOutDeviceID(int deviceID) override;
	void setInput(ofBaseSoundInput* soundInput) override;
	void setOutput(ofBaseSoundOutput* soundOutput) override;
	// Closes any open stream, then opens and starts a new one; false (with a log line) when no
	// stream opens. bufferSize is rounded up to a power of two.
	bool setup(int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers) override;
	// stop() closes the stream and keeps its settings and targets; start() opens it again.
	void start() override;
	void stop() override;
	// Closes the stream and forgets the input and output targets.
	void close() override;

	long unsigned long getTickCount() const override;
	int getNumInputChannels() const override;
	int getNumOutputChannels() const override;
	int getSampleRate() const override;
	int getBufferSize() const override;
	unsigned long getXrunCount() const override;

	// One block as the audio thread handles it: the input goes to the input target and is then
	// zeroed; the output is zeroed and then filled by the output target. Null buffers, null
	// targets and zero channels are skipped.
	static void processBlock(ofBaseSoundInput* soundInput, ofBaseSoundOutput* soundOutput, float* input, float* output,
	                         int frames, int inChannels, int outChannels, int inDeviceID, int outDeviceID,
	                         long unsigned long tickCount);

	// Main thread: takes stalled streams for lost, and reopens, at most once a second each, the
	// streams whose server went away.
	static void reopenLostStreams();
	// True from a failed read or write (or a stall) until the stream is opened again.
	bool isServerLost() const;

	static constexpr double kStallSeconds = 3.0;
	static constexpr double kCloseSeconds = 1.0;

private:
	// Opens and starts a stream with the settings kept; false when none opens.
	bool open();
	void reopenIfLost();
	void watchForStall();
	// Closes the RtAudio stream, or gives it up (one line) after kCloseSeconds.
	void closeStream();

	static int rtAudioCallback(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
	                           void* self);

	// The open RtAudio stream and what its callback thread reaches; null while closed.
	std::shared_ptr<ofRtAudioStreamLink> link;
	std::atomic<ofBaseSoundInput*> soundInput{nullptr};
	std::atomic<ofBaseSoundOutput*> soundOutput{nullptr};
	std::atomic<long unsigned long> tickCount{0};
	// The callback only counts: logging there would allocate, lock and write to the console.
	std::atomic<unsigned long> xrunCount{0};
	std::atomic<int> inDeviceID{-1};
	std::atomic<int> outDeviceID{-1};
	// Written only while no stream runs; the audio thread reads them.
	int nInputChannels = 0;
	int nOutputChannels = 0;
	int sampleRate = 0;
	int bufferSize = 0;
	int numberOfBuffers = 0;
	// Main thread. serverLost: a lost stream waits for a server (its link is closed meanwhile);
	// stopped: stop() closed it and start() opens it again.
	bool serverLost = false;
	bool stopped = false;
	bool lossReported = false;
	uint64_t nextReopenMicros = 0;
	// Main thread: the tick count seen last, and since when it has not moved (0: it moved).
	long unsigned long stallTicks = 0;
	uint64_t stallSinceMicros = 0;
};
