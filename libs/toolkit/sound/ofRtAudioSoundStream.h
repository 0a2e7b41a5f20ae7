#pragma once
// A sound stream on RtAudio: 32-bit float samples, channels interleaved, one callback per block on
// RtAudio's audio thread, on the back end ofRtAudioApi chose; device ids index that back end's
// device list. A machine without any audio device gets an empty device list and no streams.
//
// A sound server that goes away makes every read and write fail at once, and RtAudio would call
// back as fast as it can: the stream notices the first failure, stops, and reopenLostStreams()
// (called once per frame by the run loop) logs the loss once and reopens it with the same
// settings as soon as a server answers again.
#include "ofBaseSoundStream.h"

#include <atomic>
#include <cstdint>
#include <memory>

class RtAudio;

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

	// Main thread: reopens, at most once a second each, the streams whose server went away.
	static void reopenLostStreams();
	// True from a failed read or write until the stream is opened again.
	bool isServerLost() const { return serverLost; }
	// Audio thread: a read or write of this stream failed.
	void markServerLost() { serverLost = true; }

private:
	void reopenIfLost();

	static int rtAudioCallback(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
	                           void* self);

	std::unique_ptr<RtAudio> audio;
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
	std::atomic<bool> serverLost{false};
	bool lossReported = false;
	uint64_t nextReopenMicros = 0;
};
