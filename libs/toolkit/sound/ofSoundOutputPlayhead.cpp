#include "ofSoundOutputPlayhead.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cstring>

namespace {

std::atomic<float> masterVolume{1.0f};

int streamCallback(void* out, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
	auto* self = static_cast<ofSoundOutputPlayhead*>(user);
	self->render(static_cast<float*>(out), frames, 2);
	return 0;
}

void ignoreErrors(RtAudioError::Type, const std::string&) {}

// PulseAudio when a server answers (the device names the rest of the program sees),
// else RtAudio's own choice. Probed once: every probe of a missing server prints.
RtAudio::Api outputApi() {
	static const RtAudio::Api api = [] {
		try {
			RtAudio pulse(RtAudio::LINUX_PULSE);
			pulse.showWarnings(false);
			if (pulse.getCurrentApi() == RtAudio::LINUX_PULSE && pulse.getDeviceCount() > 0) return RtAudio::LINUX_PULSE;
		} catch (const std::exception&) {
		}
		return RtAudio::UNSPECIFIED;
	}();
	return api;
}

} // namespace

void ofSoundOutputPlayhead::setMasterVolume(float v) { masterVolume.store(v); }

ofSoundOutputPlayhead::ofSoundOutputPlayhead(std::shared_ptr<const ofSoundPcm> p) : pcm(std::move(p)) {}

std::unique_ptr<ofSoundOutputPlayhead> ofSoundOutputPlayhead::open(std::shared_ptr<const ofSoundPcm> pcm) {
	if (!pcm || pcm->empty()) return nullptr;
	std::unique_ptr<ofSoundOutputPlayhead> head(new ofSoundOutputPlayhead(std::move(pcm)));
	try {
		auto dac = std::make_unique<RtAudio>(outputApi());
		dac->showWarnings(false);
		if (dac->getDeviceCount() == 0) return nullptr;
		RtAudio::StreamParameters params;
		params.deviceId = dac->getDefaultOutputDevice();
		params.nChannels = head->outChannels;
		unsigned bufferFrames = 512;
		dac->openStream(&params, nullptr, RTAUDIO_FLOAT32, unsigned(head->pcm->sampleRate), &bufferFrames,
		                &streamCallback, head.get(), nullptr, &ignoreErrors);
		if (!dac->isStreamOpen()) return nullptr;
		head->dac = std::move(dac);
	} catch (const std::exception&) {
		return nullptr;
	}
	return head;
}

ofSoundOutputPlayhead::~ofSoundOutputPlayhead() {
	if (!dac) return;
	try {
		if (dac->isStreamRunning()) dac->abortStream(); // stop now, do not play out the buffer
		if (dac->isStreamOpen()) dac->closeStream();
	} catch (const std::exception&) {
	}
}

void ofSoundOutputPlayhead::start(uint64_t f) {
	frame.store(f);
	if (!dac) return;
	try {
		dac->startStream();
	} catch (const std::exception&) {
	}
}

void ofSoundOutputPlayhead::seek(uint64_t f) { frame.store(f); }
void ofSoundOutputPlayhead::setPaused(bool p) { paused.store(p); }
void ofSoundOutputPlayhead::setLoop(bool l) { loop.store(l); }
void ofSoundOutputPlayhead::setVolume(float v) { volume.store(v); }
uint64_t ofSoundOutputPlayhead::getFrame() const { return frame.load(); }

void ofSoundOutputPlayhead::render(float* out, unsigned frames, unsigned channels) {
	std::memset(out, 0, sizeof(float) * frames * channels);
	if (paused.load() || !pcm || pcm->empty()) return;
	const size_t length = pcm->getNumFrames();
	const unsigned inChannels = unsigned(pcm->channels);
	const float gain = volume.load() * masterVolume.load();
	const bool wrap = loop.load();
	uint64_t begin = frame.load();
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
	frame.compare_exchange_strong(begin, f);
}
