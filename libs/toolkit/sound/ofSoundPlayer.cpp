/*
 * Keeps every player in a process-wide list and, on each play(), gets a playhead from the test
 * factory, else an output stream, else a clock. The playhead owns the position; the player wraps
 * or clamps it to the decoded length. A retired playhead may hand back a close still running: the
 * player keeps it, prunes the list in ofSoundUpdate() and settles it at its own end. The spectrum
 * mixes the newest left-channel samples of every player at its position and passes them to
 * ofSoundSpectrum.
 */
#include "ofSoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ofLog.h"
#include "ofMp3Decoder.h"
#include "ofRtAudioApi.h"
#include "ofRtAudioStreamClosing.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundOutputPlayhead.h"
#include "ofSoundSpectrum.h"
#include "ofUtils.h"

namespace {

// Players alive, for the spectrum of the whole mix and ofSoundStopAll (main thread).
// Never destroyed, so players with static storage can still leave it at exit.
std::vector<ofSoundPlayer*>& players() {
	static auto* list = new std::vector<ofSoundPlayer*>();
	return *list;
}

ofSoundPlayheadFactory& factory() {
	static ofSoundPlayheadFactory f;
	return f;
}

// An installed factory wins over any device. The clock fallback still keeps time at the sound's
// rate, so position and end of sound work with no output.
std::unique_ptr<ofSoundPlayhead> makePlayhead(const std::shared_ptr<const ofSoundPcm>& pcm) {
	if (factory()) return factory()(pcm);
	if (auto out = ofSoundOutputPlayhead::open(pcm)) return out;
	// Without any device at all the program's device layer has told the user already.
	static bool told = false;
	// Warned once per process, however many plays fall back to the clock.
	if (!told && ofRtAudioApi::hasDevices()) {
		told = true;
		ofLogWarning("ofSoundPlayer") << "play(): no audio output device opened, playing silently on the clock";
	}
	return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate);
}

} // namespace

ofSoundPlayer::ofSoundPlayer() { players().push_back(this); }

ofSoundPlayer::~ofSoundPlayer() {
	unloadSound();
	// unloadSound() retires the playhead first, so its close joins `closing` before settle() waits
	// on all of them.
	ofRtAudioStreamClosing::settle(closing);
	auto& list = players();
	list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool ofSoundPlayer::loadSound(const std::string& fileName, bool) {
	unloadSound();
	const std::string path = ofToDataPath(fileName, true);
	auto decoded = std::make_shared<ofSoundPcm>();
	ofMp3Decoder decoder;
	if (!decoder.decode(path, *decoded)) {
		ofLogError("ofFmodSoundPlayer") << "loadSound(): could not load \"" << path << "\": " << decoder.getError();
		return false;
	}
	if (decoder.getSkippedFrames() > 0) {
		ofLogWarning("ofFmodSoundPlayer") << "loadSound(): \"" << path << "\" is damaged: skipped "
		                                  << decoder.getSkippedFrames() << " frame(s) that did not decode";
	}
	pcm = std::move(decoded);
	bLoaded = true;
	return true;
}

void ofSoundPlayer::unloadSound() {
	if (!bLoaded) return;
	stop();
	pcm.reset();
	bLoaded = false;
}

void ofSoundPlayer::play() {
	if (!bLoaded) return;
	retirePlayhead(); // stop the current channel before the new one starts
	playhead = makePlayhead(pcm);
	if (!playhead) return;
	playhead->setVolume(volume);
	playhead->setLoop(bLoop);
	playhead->start(0);
	// bPaused survives a restart, so a play() after a pause starts a paused playhead at frame 0.
	if (bPaused) playhead->setPaused(true);
}

void ofSoundPlayer::stop() { retirePlayhead(); }

void ofSoundPlayer::retirePlayhead() {
	if (!playhead) return;
	// A close still running is kept rather than waited on, so stop() does not block on the stream.
	if (auto c = playhead->closeOutput()) closing.push_back(std::move(c));
	playhead.reset();
}

void ofSoundPlayer::reopenLostOutput() {
	ofRtAudioStreamClosing::prune(closing);
	if (playhead) playhead->reopenIfLost();
}

void ofSoundPlayer::setVolume(float v) {
	volume = v;
	if (playhead) playhead->setVolume(v);
}

void ofSoundPlayer::setLoop(bool loop) {
	bLoop = loop;
	if (playhead) playhead->setLoop(loop);
}

void ofSoundPlayer::setPaused(bool paused) {
	// Without a playing sound this is ignored, and bPaused keeps its old value.
	if (!getIsPlaying()) return;
	bPaused = paused;
	playhead->setPaused(paused);
}

void ofSoundPlayer::setPosition(float pct) {
	if (!getIsPlaying()) return;
	const double length = double(pcm->getNumFrames());
	// NaN or infinity seeks to the start. For example, 0.5 of 44100 frames seeks to frame 22050.
	const double p = std::isfinite(pct) ? std::clamp(double(pct), 0.0, 1.0) : 0.0;
	playhead->seek(uint64_t(length * p));
}

void ofSoundPlayer::setPositionMS(int ms) {
	if (!getIsPlaying()) return;
	// Negative ms counts as 0. For example, 1500 ms at 44100 Hz is frame 66150; anything past the
	// end clamps to the length.
	const uint64_t frame = uint64_t(std::max(ms, 0)) * uint64_t(pcm->sampleRate) / 1000;
	playhead->seek(std::min<uint64_t>(frame, pcm->getNumFrames()));
}

uint64_t ofSoundPlayer::currentFrame() const {
	const uint64_t length = pcm->getNumFrames();
	const uint64_t f = playhead->getFrame();
	// A looping playhead's frame keeps growing, so it is wrapped: frame 100000 of a 44100-frame
	// sound reads as 11800.
	if (bLoop) return f % length;
	return std::min(f, length);
}

bool ofSoundPlayer::getIsPlaying() const {
	if (!bLoaded || !playhead) return false;
	// A non-looping sound counts as ended once its frame reaches the length, and from then on the
	// setters that need a playing sound ignore it.
	return bLoop || playhead->getFrame() < pcm->getNumFrames();
}

float ofSoundPlayer::getPosition() const {
	if (!getIsPlaying()) return 0.0f;
	return float(double(currentFrame()) / double(pcm->getNumFrames()));
}

int ofSoundPlayer::getPositionMS() const {
	if (!getIsPlaying()) return 0;
	// Integer division truncates: frame 66149 at 44100 Hz gives 1499 ms.
	return int(currentFrame() * 1000 / uint64_t(pcm->sampleRate));
}

void ofSoundPlayer::mixLeftInto(float* mix, int count) const {
	if (!getIsPlaying() || bPaused || count <= 0) return; // a paused sound outputs nothing
	const int64_t length = int64_t(pcm->getNumFrames());
	const int64_t end = int64_t(currentFrame());
	const int channels = pcm->channels;
	const float gain = volume * ofSoundOutputPlayhead::getMasterVolume();
	for (int i = 0; i < count; i++) {
		// The last sample lands on the frame just before currentFrame(): with end 10 and count 4,
		// frames 6 to 9 are read.
		int64_t f = end - count + i;
		if (f < 0) {
			if (!bLoop) continue; // silence before the start
			// A looping sound reaches back across its start into its tail. The double modulo keeps
			// the frame non-negative: -3 on length 100 gives 97.
			f = ((f % length) + length) % length;
		}
		// Only channel 0 of each frame is read, and the gain includes the master volume.
		mix[i] += pcm->samples[size_t(f) * size_t(channels)] * gain;
	}
}

void ofSoundSetPlayheadFactory(ofSoundPlayheadFactory f) { factory() = std::move(f); }

float* ofSoundGetSpectrum(int nBands) {
	static float out[8192];
	static ofSoundSpectrum spectrum;
	static std::vector<float> mix, raw;

	// The static array is zeroed on every call, so a rejected request returns zeros.
	std::fill(std::begin(out), std::end(out), 0.0f);
	if (nBands > 8192) {
		ofLogWarning("ofSoundGetSpectrum") << "the maximum number of bands is 8192, using 8192";
		nBands = 8192;
	} else if (nBands <= 0) {
		ofLogWarning("ofSoundGetSpectrum") << "you must ask for at least one band";
		return out;
	}
	// n is the smallest power of two that is at least 64 and at least nBands: 100 bands give n =
	// 128, so 256 samples are mixed.
	int n = 64;
	while (n < nBands) n *= 2;

	mix.assign(size_t(2 * n), 0.0f);
	// Every player adds into one buffer, so the spectrum is that of their sum.
	for (const ofSoundPlayer* p : players()) p->mixLeftInto(mix.data(), 2 * n);
	raw.assign(size_t(n), 0.0f);
	spectrum.analyse(mix.data(), n, raw.data());
	ofSoundSpectrum::reduce(raw.data(), n, nBands, out);
	return out;
}

void ofSoundStopAll() {
	// Only stops; each sound stays loaded.
	for (ofSoundPlayer* p : players()) p->stop();
}

void ofSoundSetVolume(float volume) { ofSoundOutputPlayhead::setMasterVolume(volume); }

void ofSoundUpdate() {
	// Runs once a frame; it also drops closes that have ended.
	for (ofSoundPlayer* p : players()) p->reopenLostOutput();
}

void ofSoundShutdown() { ofSoundStopAll(); }
