#include "ofSoundOutputPlayhead.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ofLog.h"
#include "ofRtAudioApi.h"
#include "ofRtAudioStreamLink.h"

namespace {

std::atomic<float> masterVolume{1.0f};

int streamCallback(void* out, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
	auto* link = static_cast<ofRtAudioStreamLink*>(user);
	auto* self = static_cast<ofSoundOutputPlayhead*>(link->enter());
	if (!self || self->isLost()) {
		std::memset(out, 0, sizeof(float) * frames * 2);
		link->leave();
		return 2; // stop the stream at once: nothing would be heard
	}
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
	head->link = head->openStream();
	if (!head->link) return nullptr;
	return head;
}

std::shared_ptr<ofRtAudioStreamLink> ofSoundOutputPlayhead::openStream() {
	try {
		auto made = std::make_unique<RtAudio>(ofRtAudioApi::api());
		made->showWarnings(false);
		if (made->getDeviceCount() == 0) return nullptr;
		RtAudio& out = *made;
		auto opened = std::make_shared<ofRtAudioStreamLink>(std::move(made), this);
		RtAudio::StreamParameters params;
		params.deviceId = out.getDefaultOutputDevice();
		params.nChannels = outChannels;
		unsigned bufferFrames = 512;
		// The error callback takes every error but a failed write without a word: a missing
		// server is told once, by the clock taking over.
		out.openStream(&params, nullptr, RTAUDIO_FLOAT32, unsigned(pcm->sampleRate), &bufferFrames, &streamCallback,
		               opened.get(), nullptr, &onStreamError);
		if (!out.isStreamOpen()) return nullptr;
		return opened;
	} catch (const std::exception&) {
		return nullptr;
	}
}

void ofSoundOutputPlayhead::closeStream(double seconds) {
	if (!link) return;
	if (ofRtAudioStreamLink::release(std::move(link), seconds) || seconds <= 0) return;
	ofLogWarning("ofSoundPlayer") << "the output stream did not close within " << seconds
	                              << " s: the sound server holds it, it is given up";
}

ofSoundOutputPlayhead::~ofSoundOutputPlayhead() { closeStream(kCloseSeconds); }

void ofSoundOutputPlayhead::start(uint64_t f) {
	frame.store(f);
	if (!link) return;
	try {
		link->audio().startStream();
	} catch (const std::exception&) {}
}

bool ofSoundOutputPlayhead::takeOverByClock() const {
	if (clock) return true;
	if (!lost.load()) return false;
	ofLogWarning("ofSoundPlayer") << "the sound server stopped answering: playing on silently, on the clock";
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

void ofSoundOutputPlayhead::reopenIfLost() {
	if (!takeOverByClock() || !pcm || pcm->empty()) return;
	const uint64_t now = uint64_t(
	        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
	                .count());
	if (now < nextReopenMicros) return;
	nextReopenMicros = now + 1000000;
	// Closed in the background: its callback thread may never come back.
	closeStream(0);
	link = openStream();
	if (!link) return;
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
	ofLogNotice("ofSoundPlayer") << "the sound server answers again: the track plays on through it";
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
