#include "ofSoundOutputPlayhead.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofRtAudioApi.h"
#include "ofRtAudioStreamClosing.h"
#include "ofRtAudioStreamLink.h"
#include "ofRtAudioStreamOpening.h"
#include "ofSoundServerCheck.h"

namespace {

const char* const kPlayerModule = "ofSoundPlayer";

std::atomic<float> masterVolume{1.0f};

int streamCallback(void* out, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
	auto* link = static_cast<ofRtAudioStreamLink*>(user);
	auto* self = static_cast<ofSoundOutputPlayhead*>(link->enter());
	if (!self || self->isLost()) {
		std::memset(out, 0, sizeof(float) * frames * 2);
		link->leave();
		return 2; // stop the stream at once: nothing would be heard
	}
	self->calledBack();
	self->render(static_cast<float*>(out), frames, 2);
	link->leave();
	return 0;
}

// RtAudio reports a failed write on the stream's callback thread, right after the callback.
void onStreamError(RtAudioError::Type type, const std::string& text) {
	ofRtAudioStreamLink* link = ofRtAudioStreamLink::ofThisThread();
	if (!link || type != RtAudioError::WARNING || !ofRtAudioStreamLink::isReadOrWriteError(text)) return;
	if (auto* self = static_cast<ofSoundOutputPlayhead*>(link->enter())) self->writeFailed();
	link->leave();
}

uint64_t steadyMicros() { return ofSoundServerCheck::nowMicros(); }

// Frames at `rate` in `micros`, split to avoid overflow on long runs.
int64_t framesIn(uint64_t micros, int rate) {
	return int64_t(micros / 1000000 * uint64_t(rate) + micros % 1000000 * uint64_t(rate) / 1000000);
}

// Frames from `from` forward to `to` (negative: back); a looping sound counts the short way around
// its loop, so a position just past the wrap is ahead of one just before it.
int64_t framesAhead(uint64_t from, uint64_t to, uint64_t length, bool loop) {
	if (!loop || length == 0) return int64_t(to) - int64_t(from);
	const int64_t n = int64_t(length);
	int64_t d = int64_t(to % length) - int64_t(from % length);
	if (d > n / 2) d -= n;
	if (d < -n / 2) d += n;
	return d;
}

} // namespace

void ofSoundOutputPlayhead::setMasterVolume(float v) { masterVolume.store(v); }
float ofSoundOutputPlayhead::getMasterVolume() { return masterVolume.load(); }

ofSoundOutputPlayhead::ofSoundOutputPlayhead(std::shared_ptr<const ofSoundPcm> p) : pcm(std::move(p)) {}

std::unique_ptr<ofSoundOutputPlayhead> ofSoundOutputPlayhead::open(std::shared_ptr<const ofSoundPcm> pcm) {
	if (!pcm || pcm->empty()) return nullptr;
	std::unique_ptr<ofSoundOutputPlayhead> head(new ofSoundOutputPlayhead(std::move(pcm)));
	if (!ofRtAudioApi::hasDevices()) return nullptr;
	head->startOpening();
	if (!ofSoundServerCheck::waitForCall(*head->opening)) {
		// Still opening: the clock keeps the song's place, without a word, until the stream takes over.
		head->lost.store(true);
		head->clock = std::make_unique<ofSoundClockPlayhead>(head->pcm->sampleRate);
		return head;
	}
	switch (head->opening->outcome()) {
		case ofRtAudioStreamOpening::Outcome::Opened:
			head->link = head->opening->take();
			head->opening.reset();
			return head;
		case ofRtAudioStreamOpening::Outcome::NoAnswer:
			// The server is there and does not answer: on the clock, as for a server that went away.
			head->opening.reset();
			head->lost.store(true);
			head->lostSinceMicros = ofSoundServerCheck::nowMicros();
			return head;
		default:
			return nullptr;
	}
}

void ofSoundOutputPlayhead::startOpening() {
	ofRtAudioStreamOpening::Settings settings;
	settings.outChannels = int(outChannels);
	settings.sampleRate = unsigned(pcm->sampleRate);
	settings.frames = 512;
	// The error callback takes every error but a failed write without a word: a missing
	// server is told once, by the clock taking over.
	settings.callback = &streamCallback;
	settings.errorCallback = &onStreamError;
	opening = ofRtAudioStreamOpening::start(settings, this, false);
	stallWatch.openStarts(ofSoundServerCheck::nowMicros());
}

std::shared_ptr<ofRtAudioStreamClosing> ofSoundOutputPlayhead::closeOutput() {
	if (opening) {
		// An open in flight is never started and closes on its own thread; one that opened meanwhile
		// closes as a playing one does.
		if (!link) link = opening->abandon();
		opening.reset();
	}
	if (!link) return nullptr;
	std::ostringstream line;
	line << "the output stream did not close within " << kCloseSeconds
	     << " s: the sound server holds it, it is given up";
	std::shared_ptr<ofRtAudioStreamClosing> closing =
	        ofRtAudioStreamLink::release(std::move(link), kPlayerModule, line.str());
	return closing->isDone() ? nullptr : closing;
}

ofSoundOutputPlayhead::~ofSoundOutputPlayhead() {
	std::vector<std::shared_ptr<ofRtAudioStreamClosing>> closes;
	if (auto closing = closeOutput()) closes.push_back(std::move(closing));
	ofRtAudioStreamClosing::settle(closes);
}

void ofSoundOutputPlayhead::start(uint64_t f) {
	frame.store(f);
	if (clock) clock->start(f);
	if (!link) return;
	try {
		link->audio().startStream();
	} catch (const std::exception&) {}
}

void ofSoundOutputPlayhead::reportLoss() const {
	if (lossReported) return;
	ofLogWarning(kPlayerModule) << "the sound server stopped answering: playing on silently, on the clock";
	lossReported = true;
}

bool ofSoundOutputPlayhead::takeOverByClock() const {
	if (clock) return true;
	if (!lost.load()) return false;
	reportLoss();
	const int rate = pcm ? pcm->sampleRate : 44100;
	clock = std::make_unique<ofSoundClockPlayhead>(rate);
	// The song goes on from where it was: the carry's clock while a reopened stream settles, else
	// the last block written, since the moment it was written (the writer may have waited on the
	// server a while before it failed, or stopped calling back).
	uint64_t at = frame.load();
	const uint64_t written = blockMicros.load(), now = steadyMicros();
	const int64_t carried = carriedFrame(now);
	if (carried != kNoCarry) {
		at = uint64_t(std::max<int64_t>(carried + carryLead, 0));
	} else if (!paused.load() && written > 0 && now > written) {
		at += uint64_t(framesIn(now - written, rate));
	}
	clock->start(at);
	if (paused.load()) clock->setPaused(true);
	return true;
}

void ofSoundOutputPlayhead::seek(uint64_t f) {
	carryOrigin.store(kNoCarry);
	frame.store(f);
	blockMicros.store(steadyMicros());
	if (takeOverByClock()) clock->seek(f);
}

void ofSoundOutputPlayhead::setPaused(bool p) {
	carryOrigin.store(kNoCarry);
	paused.store(p);
	if (takeOverByClock()) clock->setPaused(p);
}

void ofSoundOutputPlayhead::setLoop(bool l) { loop.store(l); }
void ofSoundOutputPlayhead::setVolume(float v) { volume.store(v); }

void ofSoundOutputPlayhead::watchForStall() {
	const uint64_t calls = callbacks.load(std::memory_order_relaxed);
	const uint64_t now = ofSoundServerCheck::nowMicros();
	// DeviceWaits: its sink is suspended, and the song waits with it.
	if (stallWatch.look(calls, lost.load(), link->serverCookie(), now) != ofSoundStallWatch::Stall::Lost) return;
	// No callback reaches the playhead after this; the clock goes on from where the song would be
	// (takeOverByClock counts from the last block's time).
	ofRtAudioStreamLink::release(std::move(link));
	lost.store(true);
	lostSinceMicros = now;
}

void ofSoundOutputPlayhead::watchOpening() {
	// An open that waits on a server that does not answer: the loss is told.
	if (lossReported) return;
	if (stallWatch.lookAtOpen(ofSoundServerCheck::nowMicros()) == ofSoundStallWatch::Open::Lost) reportLoss();
}

void ofSoundOutputPlayhead::reopenIfLost() {
	if (!lost.load()) settleCarry(steadyMicros());
	if (link) watchForStall();
	if (!takeOverByClock() || !pcm || pcm->empty()) return;
	if (link) {
		// Closed in the background, without a line: its callback thread may never come back.
		ofRtAudioStreamLink::release(std::move(link));
		lostSinceMicros = ofSoundServerCheck::nowMicros();
	}
	if (opening) {
		if (opening->hasEnded()) {
			takeOpening();
		} else {
			watchOpening();
		}
		return;
	}
	// Opened again once a server answers: asked once a second meanwhile.
	if (ofSoundServerCheck::answersSince(lostSinceMicros, nextAskMicros)) startOpening();
}

void ofSoundOutputPlayhead::takeOpening() {
	const std::shared_ptr<ofRtAudioStreamOpening> ended = std::move(opening);
	link = ended->take();
	if (!link) {
		lostSinceMicros = ofSoundServerCheck::nowMicros(); // tried again once a newer answer says the server answers
		if (ended->outcome() == ofRtAudioStreamOpening::Outcome::NoAnswer) reportLoss();
		return;
	}
	// The new stream plays again what the lost server held unheard (the lead), so that its own lead
	// brings its position to the clock's; the clock carries the song until the stream agrees with
	// it. A paused song just stands.
	const uint64_t startMicros = steadyMicros();
	const int64_t song = int64_t(clock->getFrame());
	const int64_t held = paused.load() ? 0 : lead.load();
	const int64_t length = int64_t(pcm->getNumFrames());
	const int64_t resume = loop.load() ? ((song - held) % length + length) % length : std::max<int64_t>(song - held, 0);
	frame.store(uint64_t(resume));
	blockMicros.store(startMicros);
	lead.store(0);
	streamMicros.store(0);
	streamFrames.store(0);
	carryLead = held;
	caughtUpMicros.store(startMicros);
	carryOrigin.store(paused.load() ? kNoCarry : song - held - framesIn(startMicros, pcm->sampleRate));
	clock.reset();
	lost.store(false);
	try {
		link->audio().startStream();
	} catch (const std::exception&) {
		lost.store(true);
		return;
	}
	if (!lossReported) return; // an open that was only slow: nothing was said
	lossReported = false;
	ofLogNotice(kPlayerModule) << "the sound server answers again: the track plays on through it";
}

uint64_t ofSoundOutputPlayhead::getFrame() const {
	if (takeOverByClock()) return clock->getFrame();
	const int64_t carried = carriedFrame(steadyMicros());
	if (carried == kNoCarry) return frame.load();
	return uint64_t(std::max<int64_t>(carried + carryLead, 0));
}

int64_t ofSoundOutputPlayhead::carriedFrame(uint64_t micros) const {
	const int64_t origin = carryOrigin.load();
	if (origin == kNoCarry || !pcm) return kNoCarry;
	return origin + framesIn(micros, pcm->sampleRate);
}

void ofSoundOutputPlayhead::settleCarry(uint64_t now) {
	const int64_t heard = carriedFrame(now);
	if (heard == kNoCarry || heard + carryLead <= 0 || now < caughtUpMicros.load() + kSettleMicros) return;
	// The stream takes the song back once its own position agrees with it within 10 ms: playing
	// now, and its last block no further on than the song was when it was written.
	const int rate = pcm->sampleRate;
	const int64_t song = heard + carryLead, slack = rate / 100;
	const uint64_t written = frame.load(), writtenMicros = blockMicros.load(), length = pcm->getNumFrames();
	const bool wrap = loop.load();
	const int64_t songThen = song - framesIn(now > writtenMicros ? now - writtenMicros : 0, rate);
	if (framesAhead(written, uint64_t(song), length, wrap) > slack) return;
	if (songThen > 0 && framesAhead(uint64_t(songThen), written, length, wrap) > slack) return;
	carryOrigin.store(kNoCarry);
}

void ofSoundOutputPlayhead::writeFailed() {
	// The position stays where the lost block ended: the clock goes on from there, and the next
	// stream plays again what the server held unheard.
	lost.store(true);
}

void ofSoundOutputPlayhead::render(float* out, unsigned frames, unsigned channels) {
	std::memset(out, 0, sizeof(float) * frames * channels);
	const uint64_t now = steadyMicros();
	uint64_t begin = frame.load();
	blockMicros.store(now);
	if (!pcm || pcm->empty()) return;
	// How far this stream's writes run ahead of real time: what its server holds unheard.
	uint64_t first = streamMicros.load();
	if (first == 0) streamMicros.store(first = now);
	if (now - first < 1000000) {
		const int64_t ahead = int64_t(streamFrames.fetch_add(frames) + frames) - framesIn(now - first, pcm->sampleRate);
		if (ahead > lead.load()) lead.store(ahead);
	}
	if (paused.load()) return;
	const size_t length = pcm->getNumFrames();
	const bool wrap = loop.load();
	// More than a lead behind the song, the stream was not heard meanwhile (the server took nothing
	// for a while, or the stream started late): it goes on from where the song is.
	uint64_t at = begin;
	const int64_t heard = carriedFrame(now);
	if (heard != kNoCarry && heard > 0 && framesAhead(at, uint64_t(heard), length, wrap) > lead.load()) {
		at = wrap ? uint64_t(heard) % length : uint64_t(heard);
		caughtUpMicros.store(now);
	}
	const unsigned inChannels = unsigned(pcm->channels);
	const float gain = volume.load() * masterVolume.load();
	uint64_t f = at;
	for (unsigned i = 0; i < frames; i++) {
		if (f >= length) {
			if (!wrap) break;
			f = 0;
		}
		const float* in = &pcm->samples[f * inChannels];
		for (unsigned c = 0; c < channels; c++) {
			out[i * channels + c] = in[std::min(c, inChannels - 1)] * gain;
		}
		f++;
	}
	// A seek from the main thread during this block wins over our advance.
	frame.compare_exchange_strong(begin, f);
}
