#pragma once
// A sound stream on RtAudio: 32-bit float samples, channels interleaved, one callback per block on
// RtAudio's audio thread, on the back end ofRtAudioApi chose; device ids index that back end's
// device list. A machine without any audio device gets an empty device list and no streams.
//
// RtAudio's PulseAudio calls wait on the server with no time limit, so nothing here calls them on
// the main thread: a stream opens on a thread of its own (ofRtAudioStreamOpening, which starts it
// once open) and closes on one (ofRtAudioStreamClosing). setup() waits for the open at most
// ofSoundServerCheck::kWaitSeconds; closes are never waited for during the show.
//
// A sound server that goes away makes every read and write fail at once, and RtAudio would call
// back as fast as it can: the stream notices the first failure and stops. A running stream without
// a callback for kStallSeconds asks whether its server still answers (ofSoundStallWatch): the
// server it was opened on (its device is suspended or quiet) leaves it waiting, without a word;
// another server (a server killed while a capture held part of a block deadlocks libpulse's side of
// that connection), none, or none within a deadline (a held server) makes it lost; so does an open
// in flight that long when no server answers. reopenLostStreams() (called once per frame by the run
// loop) logs the loss once and opens it again with the same settings once a server answers, never
// while an open of it is still pending.
#include "ofBaseSoundStream.h"
#include "ofRtAudioStreamClosing.h"
#include "ofSoundStallWatch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ofRtAudioStreamLink;
class ofRtAudioStreamOpening;

class ofRtAudioSoundStream : public ofBaseSoundStream {
public:
	ofRtAudioSoundStream();
	// Waits for the stream's closes as ofRtAudioStreamClosing::settle says.
	~ofRtAudioSoundStream() override;
	ofRtAudioSoundStream(const ofRtAudioSoundStream&) = delete;
	ofRtAudioSoundStream& operator=(const ofRtAudioSoundStream&) = delete;

	// See ofRtAudioApi::deviceList: the list found last when the server is slow to give it.
	std::vector<ofSoundDevice> getDeviceList() const override;
	void listDevices() const override;
	void setDeviceID(int deviceID) override;
	void setInDeviceID(int deviceID) override;
	void setOutDeviceID(int deviceID) override;
	void setInput(ofBaseSoundInput* soundInput) override;
	void setOutput(ofBaseSoundOutput* soundOutput) override;
	// Closes any open stream, then opens and starts a new one. False (with a log line) when it
	// does not open; true when it runs, or is still opening (it starts by itself once open), or
	// waits for a server that does not answer (it opens once one does). bufferSize is rounded up to
	// a power of two.
	bool setup(int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers) override;
	// stop() closes the stream and keeps its settings and targets; start() opens it again.
	void start() override;
	void stop() override;
	// Closes the stream and forgets the input and output targets. Its callbacks have ended when
	// this returns; the stream itself may still be closing, on a thread of its own.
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

	// Main thread, once a frame: takes the opens that ended, asks about stalled streams, and
	// reopens lost streams once their server answers.
	static void reopenLostStreams();
	// True while the stream waits for a server (from a failed read or write, or a stall its server
	// did not answer for, until it is open again).
	bool isServerLost() const;

	static constexpr double kStallSeconds = 3.0;
	static constexpr double kCloseSeconds = ofRtAudioStreamClosing::kCloseSeconds;

private:
	// Starts opening with the settings kept and waits for it briefly. False when it failed.
	bool open(bool reportFailure);
	void startOpening(bool reportFailure);
	// An opening that ended: the stream runs, or it failed, or it waits for the server.
	void takeOpening();
	// An opening no longer wanted (new settings, stop, close).
	void letGoOfOpening();
	void update();
	void watchForStall();
	void watchOpening();
	void reopenIfLost();
	// Releases the running stream; its close goes on in the background.
	void closeStream();
	std::string givenUpLine() const;

	static int rtAudioCallback(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
	                           void* self);

	// Main thread. The running RtAudio stream and what its callback thread reaches; null while none
	// runs. An opening in flight (asked for by setup() or start(): its failure is said), and the
	// closes that have not ended.
	std::shared_ptr<ofRtAudioStreamLink> link;
	std::shared_ptr<ofRtAudioStreamOpening> opening;
	bool openingReports = false;
	std::vector<std::shared_ptr<ofRtAudioStreamClosing>> closing;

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
	// Main thread. serverLost: the stream waits for a server (since lostSinceMicros; answers asked
	// before then do not count); stopped: stop() closed it and start() opens it again.
	bool serverLost = false;
	bool stopped = false;
	bool lossReported = false;
	uint64_t lostSinceMicros = 0;
	uint64_t nextAskMicros = 0;
	// Main thread: watches the running stream's ticks, or the open in flight.
	ofSoundStallWatch stallWatch{kStallSeconds};
};
