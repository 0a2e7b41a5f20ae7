#pragma once
// The album-track player: the whole file is decoded at load and played through an
// output stream, or on a clock where no output device opens.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofSoundPcm.h"
#include "ofSoundPlayhead.h"

class ofRtAudioStreamClosing;

class ofSoundPlayer {
public:
	ofSoundPlayer();
	// Settles the output streams still closing (ofRtAudioStreamClosing::settle).
	~ofSoundPlayer();
	ofSoundPlayer(const ofSoundPlayer&) = delete;
	ofSoundPlayer& operator=(const ofSoundPlayer&) = delete;

	// Decodes the whole file (stream is accepted and ignored). Unloads the previous sound first.
	bool loadSound(const std::string& fileName, bool stream = false);
	void unloadSound();

	void play(); // always restarts from the beginning
	void stop();
	// An output lost with its sound server is opened again once one answers (ofSoundUpdate).
	void reopenLostOutput();

	void setVolume(float volume);
	void setLoop(bool loop);
	void setPaused(bool paused); // only while playing
	void setPosition(float pct); // only while playing
	void setPositionMS(int ms);  // only while playing

	float getPosition() const; // 0..1 while playing, else 0
	int getPositionMS() const; // while playing, else 0
	bool getIsPlaying() const; // false after a non-looping sound ends
	bool isLoaded() const { return bLoaded; }
	float getVolume() const { return volume; }

	// Adds the newest `count` left-channel samples at the play position, scaled by
	// the volume, to mix (oldest first). Nothing when not playing or paused.
	void mixLeftInto(float* mix, int count) const;

private:
	uint64_t currentFrame() const; // wrapped or clamped to the length
	// Lets the playhead go; its output closes in the background.
	void retirePlayhead();

	std::shared_ptr<const ofSoundPcm> pcm;
	std::unique_ptr<ofSoundPlayhead> playhead;
	std::vector<std::shared_ptr<ofRtAudioStreamClosing>> closing;
	bool bLoaded = false;
	bool bLoop = false;
	bool bPaused = false;
	float volume = 1.0f;
};

// Makes the playhead for each play(). The default opens an output stream and falls
// back to a clock when no device opens. Tests install their own; empty = default.
using ofSoundPlayheadFactory = std::function<std::unique_ptr<ofSoundPlayhead>(std::shared_ptr<const ofSoundPcm>)>;
void ofSoundSetPlayheadFactory(ofSoundPlayheadFactory factory);

// Spectrum of everything playing (left channel), nBands values in a shared static
// array of 8192 floats that the next call overwrites.
float* ofSoundGetSpectrum(int nBands);
void ofSoundStopAll();
void ofSoundSetVolume(float volume); // master volume
void ofSoundUpdate();                // once a frame: outputs lost with their sound server come back
void ofSoundShutdown();
