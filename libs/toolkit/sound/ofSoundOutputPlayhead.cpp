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

using Verdict = ofSoundServerCheck::Verdict;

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
	stallSinceMicros = ofSoundServerCheck::nowMicros(); // watchOpening counts from here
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
	clock = std::make_unique<ofSoundClockPlayhead>(pcm ? pcm->sampleRate : 44100);
	clock->start(frame.load());
	if (paused.load()) clock->setPaused(true);
	return true;
}

void ofSoundOutputPlayhead::seek(uint64_t f) {
	frame.store(f);
	if (takeOverByClock()) clock->seek(f);
}

void ofSoundOutputPlayhead::setPaused(bool p) {
	paused.store(p);
	if (takeOverByClock()) clock->setPaused(p);
}

void ofSoundOutputPlayhead::setLoop(bool l) { loop.store(l); }
void ofSoundOutputPlayhead::setVolume(float v) { volume.store(v); }

void ofSoundOutputPlayhead::watchForStall() {
	const uint64_t calls = callbacks.load(std::memory_order_relaxed);
	const uint64_t now = ofSoundServerCheck::nowMicros();
	if (lost.load() || calls != seenCallbacks || movedMicros == 0) {
		seenCallbacks = calls;
		movedMicros = now;
		stallSinceMicros = 0;
		return;
	}
	// Counted from the first look that saw no callback (see ofRtAudioSoundStream::watchForStall).
	if (stallSinceMicros == 0) {
		stallSinceMicros = now;
		return;
	}
	if (double(now - stallSinceMicros) < kStallSeconds * 1e6) return;
	const ofSoundServerCheck::Answer server = ofSoundServerCheck::latest();
	if (server.answeredMicros < stallSinceMicros) {
		ofSoundServerCheck::request();
		return;
	}
	if (server.verdict == Verdict::Answers && server.cookie == link->serverCookie()) {
		stallSinceMicros = now; // its sink is suspended: the song waits with it
		return;
	}
	// No callback reaches the playhead after this; the clock goes on from where the song would be.
	ofRtAudioStreamLink::release(std::move(link));
	if (!paused.load()) frame.fetch_add(uint64_t(double(now - movedMicros) / 1e6 * double(pcm->sampleRate)));
	lost.store(true);
	lostSinceMicros = now;
}

void ofSoundOutputPlayhead::watchOpening() {
	// An open that takes this long waits on the server: when that does not answer, the loss is told.
	if (lossReported) return;
	const uint64_t now = ofSoundServerCheck::nowMicros();
	if (double(now - stallSinceMicros) < kStallSeconds * 1e6) return;
	const ofSoundServerCheck::Answer server = ofSoundServerCheck::latest();
	if (server.answeredMicros < stallSinceMicros) {
		ofSoundServerCheck::request();
	} else if (server.verdict == Verdict::Answers) {
		stallSinceMicros = now; // slow, not held
	} else {
		reportLoss();
	}
}

void ofSoundOutputPlayhead::reopenIfLost() {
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
	const ofSoundServerCheck::Answer server = ofSoundServerCheck::latest();
	if (server.verdict == Verdict::Answers && server.answeredMicros >= lostSinceMicros) {
		startOpening();
		return;
	}
	const uint64_t now = ofSoundServerCheck::nowMicros();
	if (now < nextAskMicros) return;
	nextAskMicros = now + 1000000;
	ofSoundServerCheck::request();
}

void ofSoundOutputPlayhead::takeOpening() {
	const std::shared_ptr<ofRtAudioStreamOpening> ended = std::move(opening);
	link = ended->take();
	if (!link) {
		lostSinceMicros = ofSoundServerCheck::nowMicros(); // tried again once a newer answer says the server answers
		if (ended->outcome() == ofRtAudioStreamOpening::Outcome::NoAnswer) reportLoss();
		return;
	}
	frame.store(clock->getFrame());
	blockBegin.store(frame.load());
	blockEnd.store(frame.load());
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
	return frame.load();
}

void ofSoundOutputPlayhead::writeFailed() {
	// Unless a seek came in meanwhile, the position goes back to where the lost block began.
	uint64_t end = blockEnd.load();
	frame.compare_exchange_strong(end, blockBegin.load());
	lost.store(true);
}

void ofSoundOutputPlayhead::render(float* out, unsigned frames, unsigned channels) {
	std::memset(out, 0, sizeof(float) * frames * channels);
	const uint64_t at = frame.load();
	blockBegin.store(at);
	blockEnd.store(at);
	if (paused.load() || !pcm || pcm->empty()) return;
	const size_t length = pcm->getNumFrames();
	const unsigned inChannels = unsigned(pcm->channels);
	const float gain = volume.load() * masterVolume.load();
	const bool wrap = loop.load();
	uint64_t begin = at;
	uint64_t f = begin;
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
	if (frame.compare_exchange_strong(begin, f)) blockEnd.store(f);
}
