#include "ofRtAudioSoundStream.h"

#include "ofLog.h"
#include "ofMath.h"
#include "ofRtAudioApi.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace {

const char* const kModule = "ofRtAudioSoundStream";

std::unique_ptr<RtAudio> makeRtAudio(bool quiet) {
	if (!ofRtAudioApi::hasDevices()) return nullptr;
	try {
		auto audio = std::make_unique<RtAudio>(ofRtAudioApi::api());
		audio->showWarnings(!quiet);
		return audio;
	} catch (const std::exception& e) {
		ofLogError(kModule) << e.what();
		return nullptr;
	}
}

// RtAudio reports a failed read or write on the stream's own callback thread, right after the
// callback, without saying for which stream: the thread remembers its stream.
thread_local ofRtAudioSoundStream* streamOfThisThread = nullptr;
// Set on the main thread while a lost stream tries to reopen: the failures are expected.
thread_local bool reopening = false;

std::mutex& registryMutex() {
	static std::mutex m;
	return m;
}

std::vector<ofRtAudioSoundStream*>& registry() {
	static auto* streams = new std::vector<ofRtAudioSoundStream*>();
	return *streams;
}

uint64_t nowMicros() {
	using namespace std::chrono;
	return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void onRtAudioError(RtAudioError::Type type, const std::string& text) {
	if (streamOfThisThread &&
	    (text.find("read error") != std::string::npos || text.find("write error") != std::string::npos)) {
		streamOfThisThread->markServerLost(); // said once, from the main thread
		return;
	}
	if (reopening) return;
	if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
		ofLogWarning(kModule) << text;
	} else {
		ofLogError(kModule) << text;
	}
}

} // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() {
	std::lock_guard<std::mutex> lock(registryMutex());
	registry().push_back(this);
}

ofRtAudioSoundStream::~ofRtAudioSoundStream() {
	{
		std::lock_guard<std::mutex> lock(registryMutex());
		auto& list = registry();
		list.erase(std::remove(list.begin(), list.end(), this), list.end());
	}
	close();
}

void ofRtAudioSoundStream::reopenLostStreams() {
	// Held throughout, so no stream can be destroyed while it is being looked at.
	std::lock_guard<std::mutex> lock(registryMutex());
	for (ofRtAudioSoundStream* s : registry()) s->reopenIfLost();
}

void ofRtAudioSoundStream::reopenIfLost() {
	if (!serverLost) return;
	if (!lossReported) {
		ofLogWarning(kModule) << "the sound server stopped answering: the stream waits for it to come back";
		lossReported = true;
	}
	const uint64_t now = nowMicros();
	if (now < nextReopenMicros) return;
	nextReopenMicros = now + 1000000;
	reopening = true;
	const bool back = setup(nOutputChannels, nInputChannels, sampleRate, bufferSize, numberOfBuffers);
	reopening = false;
	if (back) {
		ofLogNotice(kModule) << "the sound server answers again: stream reopened";
	} else {
		serverLost = true; // try again in a second
	}
}

std::vector<ofSoundDevice> ofRtAudioSoundStream::getDeviceList() const {
	std::vector<ofSoundDevice> devices;
	auto rt = makeRtAudio(true);
	if (!rt) return devices;
	try {
		const unsigned int count = rt->getDeviceCount();
		for (unsigned int i = 0; i < count; ++i) {
			const RtAudio::DeviceInfo info = rt->getDeviceInfo(i);
			ofSoundDevice d;
			d.name = info.name;
			d.deviceID = int(i);
			d.inputChannels = info.inputChannels;
			d.outputChannels = info.outputChannels;
			d.isDefaultInput = info.isDefaultInput;
			d.isDefaultOutput = info.isDefaultOutput;
			d.sampleRates = info.sampleRates;
			devices.push_back(d);
		}
	} catch (const std::exception& e) {
		ofLogError(kModule) << e.what();
	}
	return devices;
}

void ofRtAudioSoundStream::listDevices() const {
	for (const ofSoundDevice& d : getDeviceList()) {
		ofLogNotice(kModule) << "device " << d.deviceID << " " << d.name;
		if (d.isDefaultInput) ofLogNotice(kModule) << "----* default ----*";
		ofLogNotice(kModule) << "maximum output channels " << d.outputChannels;
		ofLogNotice(kModule) << "maximum input channels " << d.inputChannels;
		ofLogNotice(kModule) << "-----------------------------------------";
	}
}

void ofRtAudioSoundStream::setDeviceID(int deviceID) {
	inDeviceID = deviceID;
	outDeviceID = deviceID;
}

void ofRtAudioSoundStream::setInDeviceID(int deviceID) { inDeviceID = deviceID; }

void ofRtAudioSoundStream::setOutDeviceID(int deviceID) { outDeviceID = deviceID; }

void ofRtAudioSoundStream::setInput(ofBaseSoundInput* input) { soundInput = input; }

void ofRtAudioSoundStream::setOutput(ofBaseSoundOutput* output) { soundOutput = output; }

bool ofRtAudioSoundStream::setup(int outChannels, int inChannels, int rate, int frames, int nBuffers) {
	if (audio) {
		// Keep the targets: they may have been set for this new stream.
		ofBaseSoundInput* input = soundInput;
		ofBaseSoundOutput* output = soundOutput;
		close();
		soundInput = input;
		soundOutput = output;
	}
	nInputChannels = inChannels > 0 ? inChannels : 0;
	nOutputChannels = outChannels > 0 ? outChannels : 0;
	numberOfBuffers = nBuffers;
	serverLost = false;
	sampleRate = rate;
	bufferSize = ofNextPow2(frames);
	tickCount = 0;
	xrunCount = 0;
	if (nInputChannels == 0 && nOutputChannels == 0) {
		ofLogError(kModule) << "setup(): no input or output channels asked for";
		return false;
	}

	audio = makeRtAudio(reopening);
	if (!audio) return false;
	try {
		RtAudio::StreamParameters inParams, outParams;
		if (nInputChannels > 0) {
			inParams.deviceId = inDeviceID >= 0 ? unsigned(inDeviceID) : audio->getDefaultInputDevice();
			inParams.nChannels = unsigned(nInputChannels);
		}
		if (nOutputChannels > 0) {
			outParams.deviceId = outDeviceID >= 0 ? unsigned(outDeviceID) : audio->getDefaultOutputDevice();
			outParams.nChannels = unsigned(nOutputChannels);
		}
		RtAudio::StreamOptions options;
		options.flags = RTAUDIO_SCHEDULE_REALTIME;
		options.numberOfBuffers = unsigned(nBuffers > 0 ? nBuffers : 0);
		options.priority = 1;
		unsigned int blockFrames = unsigned(bufferSize);
		audio->openStream(nOutputChannels > 0 ? &outParams : nullptr, nInputChannels > 0 ? &inParams : nullptr,
		                  RTAUDIO_FLOAT32, unsigned(sampleRate), &blockFrames, &ofRtAudioSoundStream::rtAudioCallback,
		                  this, &options, &onRtAudioError);
		if (!audio->isStreamOpen()) {
			audio.reset();
			return false;
		}
		bufferSize = int(blockFrames);
		audio->startStream();
		lossReported = false;
		return audio->isStreamRunning();
	} catch (const std::exception& e) {
		if (!reopening) ofLogError(kModule) << "setup(): " << e.what();
		audio.reset();
		return false;
	}
}

void ofRtAudioSoundStream::start() {
	if (!audio) return;
	try {
		if (audio->isStreamOpen() && !audio->isStreamRunning()) audio->startStream();
	} catch (const std::exception& e) {
		ofLogError(kModule) << "start(): " << e.what();
	}
}

void ofRtAudioSoundStream::stop() {
	if (!audio) return;
	try {
		if (audio->isStreamRunning()) audio->stopStream();
	} catch (const std::exception& e) {
		ofLogError(kModule) << "stop(): " << e.what();
	}
}

void ofRtAudioSoundStream::close() {
	if (audio) {
		try {
			if (audio->isStreamRunning()) audio->stopStream();
			if (audio->isStreamOpen()) audio->closeStream();
		} catch (const std::exception& e) {
			ofLogError(kModule) << "close(): " << e.what();
		}
		audio.reset(); // joins the audio thread
	}
	serverLost = false; // a stream closed on purpose is not reopened
	soundInput = nullptr;
	soundOutput = nullptr;
}

long unsigned long ofRtAudioSoundStream::getTickCount() const { return tickCount; }

int ofRtAudioSoundStream::getNumInputChannels() const { return nInputChannels; }

int ofRtAudioSoundStream::getNumOutputChannels() const { return nOutputChannels; }

int ofRtAudioSoundStream::getSampleRate() const { return sampleRate; }

int ofRtAudioSoundStream::getBufferSize() const { return bufferSize; }

unsigned long ofRtAudioSoundStream::getXrunCount() const { return xrunCount.load(std::memory_order_relaxed); }

void ofRtAudioSoundStream::processBlock(ofBaseSoundInput* input, ofBaseSoundOutput* output, float* inBuffer,
                                        float* outBuffer, int frames, int inChannels, int outChannels, int inDeviceID,
                                        int outDeviceID, long unsigned long tick) {
	if (frames <= 0) return;
	if (inBuffer && inChannels > 0) {
		if (input) input->audioIn(inBuffer, frames, inChannels, inDeviceID, tick);
		std::memset(inBuffer, 0, sizeof(float) * std::size_t(frames) * std::size_t(inChannels));
	}
	if (outBuffer && outChannels > 0) {
		std::memset(outBuffer, 0, sizeof(float) * std::size_t(frames) * std::size_t(outChannels));
		if (output) output->audioOut(outBuffer, frames, outChannels, outDeviceID, tick);
	}
}

int ofRtAudioSoundStream::rtAudioCallback(void* output, void* input, unsigned int frames, double, unsigned int status,
                                          void* self) {
	auto* stream = static_cast<ofRtAudioSoundStream*>(self);
	streamOfThisThread = stream;
	if (stream->serverLost) {
		if (output) std::memset(output, 0, sizeof(float) * frames * unsigned(stream->nOutputChannels));
		return 2; // stop at once: every read and write fails until the server is back
	}
	if (status) stream->xrunCount.fetch_add(1, std::memory_order_relaxed);
	processBlock(stream->soundInput, stream->soundOutput, static_cast<float*>(input), static_cast<float*>(output),
	             int(frames), stream->nInputChannels, stream->nOutputChannels, stream->inDeviceID, stream->outDeviceID,
	             stream->tickCount);
	++stream->tickCount;
	return 0;
}
