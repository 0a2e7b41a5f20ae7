#pragma once
// Plays a decoded sound through an RtAudio output stream; the stream's callback
// advances the playhead. The callback shares only atomics with the main thread,
// and reads the decoded samples, which stay unchanged while the stream is open.
//
// The stream opens on a thread of its own (ofRtAudioStreamOpening): an open that takes longer than
// ofSoundServerCheck::kWaitSeconds goes on while the playhead runs on its clock, and the stream takes
// over from the clock's position once open. Closes go on in the background (closeOutput()).
//
// When the sound server goes away, writes fail at once and RtAudio would call back as fast as it
// can: the stream stops, and the playhead goes on on the clock, silently, as when no output opens
// (one warning says so). A server that holds its connections makes no write fail: without a
// callback for kStallSeconds the server is asked (ofSoundStallWatch), and when it does not answer
// (or another one does) the clock takes over from where the song would be by then; an open in
// flight that long when no server answers says the loss too. Once a server answers, reopenIfLost()
// opens a new stream, and the sound is heard again from the clock's position.
//
// The position is what was written to the server, ahead of what is heard by what the server holds
// (the lead). Across a lost server the song keeps to the wall clock: the clock goes on from the
// last block written, from the moment it was written; a new stream first plays again what the lost
// server held unheard (the lead); and the clock goes on carrying the song until the new stream
// agrees with it, since a new server may take a stream's first blocks and then nothing for seconds
// (an idle sink renders ahead): a stream that falls behind so goes on from where the song is.
#include <atomic>
#include <cstdint>
#include <memory>

#include "ofRtAudioStreamClosing.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundPcm.h"
#include "ofSoundPlayhead.h"
#include "ofSoundStallWatch.h"

class ofRtAudioStreamLink;
class ofRtAudioStreamOpening;

class ofSoundOutputPlayhead : public ofSoundPlayhead {
public:
	// Opens an output stream (started by start()); null when no output device opens. An open still
	// in flight after ofSoundServerCheck::kWaitSeconds gives a playhead on its clock meanwhile.
	static std::unique_ptr<ofSoundOutputPlayhead> open(std::shared_ptr<const ofSoundPcm> pcm);
	// A playhead without a stream: render() drives it (tests, offline use).
	explicit ofSoundOutputPlayhead(std::shared_ptr<const ofSoundPcm> pcm);
	// Ends the callbacks before the samples go; a close closeOutput() did not take is settled here.
	~ofSoundOutputPlayhead() override;

	void start(uint64_t frame) override;
	void seek(uint64_t frame) override;
	void setPaused(bool paused) override;
	void setLoop(bool loop) override;
	void setVolume(float volume) override;
	uint64_t getFrame() const override;
	void reopenIfLost() override;
	std::shared_ptr<ofRtAudioStreamClosing> closeOutput() override;

	// Master gain applied by every output stream.
	static void setMasterVolume(float volume);
	static float getMasterVolume();

	// The stream's render step (audio thread): fills frames x channels interleaved floats.
	void render(float* out, unsigned frames, unsigned channels);
	// The last rendered block never reached the server (audio thread): stop.
	void writeFailed();
	// True once the output is lost; the playhead then runs on the clock.
	bool isLost() const { return lost.load(); }
	// Audio thread, at every callback: what the stall watch counts.
	void calledBack() { callbacks.fetch_add(1, std::memory_order_relaxed); }

	static constexpr double kCloseSeconds = ofRtAudioStreamClosing::kCloseSeconds;
	// Short: the song stands still until the clock takes over (then from where it would be).
	static constexpr double kStallSeconds = 0.5;

private:
	std::shared_ptr<const ofSoundPcm> pcm;
	std::shared_ptr<ofRtAudioStreamLink> link;
	unsigned outChannels = 2;
	std::atomic<uint64_t> frame{0};
	std::atomic<bool> paused{false};
	std::atomic<bool> loop{false};
	std::atomic<float> volume{1.0f};
	std::atomic<uint64_t> blockMicros{0}; // when the position was last set (0: never)
	std::atomic<bool> lost{false};
	// The stream's writes ahead of real time, highest over its first second (audio thread).
	std::atomic<int64_t> lead{0};
	std::atomic<uint64_t> streamMicros{0}, streamFrames{0}; // its first callback, frames rendered since
	// While a reopened stream settles, the frame that should be heard, as the frame at steady-clock
	// 0 (kNoCarry: none). A callback more than a lead behind it moves up to it.
	static constexpr int64_t kNoCarry = INT64_MIN;
	static constexpr uint64_t kSettleMicros = 3000000;
	std::atomic<int64_t> carryOrigin{kNoCarry};
	std::atomic<uint64_t> caughtUpMicros{0}; // the callback's last move up to it
	int64_t carryLead = 0;                   // main thread: the lead the reopen replayed
	std::atomic<uint64_t> callbacks{0};
	// Main thread: the clock that takes over once the output is lost, and whether the loss was told.
	mutable std::unique_ptr<ofSoundClockPlayhead> clock;
	mutable bool lossReported = false;
	// Main thread: an open in flight; since when a loss waits for an answer (older ones do not count),
	// and the next time to ask.
	std::shared_ptr<ofRtAudioStreamOpening> opening;
	uint64_t lostSinceMicros = 0;
	uint64_t nextAskMicros = 0;
	// Main thread: watches the stream's callbacks, or the open in flight.
	ofSoundStallWatch stallWatch{kStallSeconds};
	bool takeOverByClock() const;
	// The frame that should be heard at `micros` while the clock carries the song, or kNoCarry.
	int64_t carriedFrame(uint64_t micros) const;
	// Main thread: the stream takes the song back once the callback has not had to move for
	// kSettleMicros and the stream's own position agrees with the song's.
	void settleCarry(uint64_t nowMicros);
	void reportLoss() const;
	void startOpening();
	// An open that ended: the stream takes over from the clock, or the clock goes on.
	void takeOpening();
	void watchForStall();
	void watchOpening();
};
