#pragma once
// Where a playing sound is: the frame the listener hears now. The player asks it
// for its position; an output stream plays from it, or a clock advances it.
// Tests replace it (ofSoundSetPlayheadFactory) so a long track never plays in real time.
#include <cstdint>
#include <memory>

class ofRtAudioStreamClosing;

class ofSoundPlayhead {
public:
	virtual ~ofSoundPlayhead() = default;

	// Begin playback at frame; called once, right after creation.
	virtual void start(uint64_t frame) = 0;
	virtual void seek(uint64_t frame) = 0;
	virtual void setPaused(bool paused) = 0;
	virtual void setLoop(bool loop) = 0;
	virtual void setVolume(float volume) = 0;
	// Frames from the start of the sound; may run past the end when it does not wrap.
	virtual uint64_t getFrame() const = 0;
	// Main thread, once a frame: a playhead whose output was lost tries to get it back.
	virtual void reopenIfLost() {}
	// Main thread, before the player lets the playhead go: its output stream closes in the
	// background; a close that has not ended is returned for the player to settle at its own end.
	virtual std::shared_ptr<ofRtAudioStreamClosing> closeOutput() { return nullptr; }
};
