#include "ofRtAudioSoundStream.h"

#include "ofLog.h"
#include "ofMath.h"
#include "ofRtAudioApi.h"
#include "ofRtAudioStreamLink.h"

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
	// On a callback thread: a failed read or write means the server went away (the main thread says
	// so, once); the rest follows from a lost stream stopping. The audio thread never logs.
	if (ofRtAudioStreamLink* link = ofRtAudioStreamLink::ofThisThread()) {
		if (ofRtAudioStreamLink::isReadOrWriteError(text)) link->markLost();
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
	for (ofRtAudioSoundStream* s : registry()) {
		s->watchForStall();
		s->reopenIfLost();
	}
}

bool ofRtAudioSoundStream::isServerLost() const { return serverLost || (link && link->isLost()); }

void ofRtAudioSoundStream::watchForStall() {
	// A stream that has not called back yet may be held back by a busy server; it is not watched.
	const long unsigned long ticks = tickCount;
	if (!link || link->isLost() || ticks == 0 || ticks != stallTicks) {
		stallTicks = ticks;
		stallSinceMicros = 0;
		return;
	}
	// Counted from the first look that saw no callback, not from the last callback: a process that
	// was stopped (a debugger, SIGSTOP) is not taken for a stalled stream when it goes on.
	const uint64_t now = nowMicros();
	if (stallSinceMicros == 0) {
		stallSinceMicros = now;
	} else if (double(now - stallSinceMicros) >= kStallSeconds * 1e6) {
		link->markLost();
	}
}

void ofRtAudioSoundStream::reopenIfLost() {
	if (link && link->isLost()) {
		serverLost = true;
		// Closed in the background: its callback thread may never come back.
		ofRtAudioStreamLink::release(std::move(link), 0);
	}
	if (!serverLost) return;
	if (!lossReported) {
		ofLogWarning(kModule) << "the sound server stopped answering: the stream waits for it to come back";
		lossReported = true;
	}
	const uint64_t now = nowMicros();
	if (now < nextReopenMicros) return;
	nextReopenMicros = now + 1000000;
	reopening = true;
	const bool back = open();
	reopening = false;
	if (back) {
		serverLost = false;
		lossReported = false;
		ofLogNotice(kModule) << "the sound server answers again: stream reopened";
	} else if (link) {
		ofRtAudioStreamLink::release(std::move(link), 0); // try again in a second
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
	closeStream(); // the targets stay: they may have been set for this new stream
	serverLost = false;
	lossReported = false;
	stopped = false;
	nInputChannels = inChannels > 0 ? inChannels : 0;
	nOutputChannels = outChannels > 0 ? outChannels : 0;
	numberOfBuffers = nBuffers;
	sampleRate = rate;
	bufferSize = ofNextPow2(frames);
	if (nInputChannels == 0 && nOutputChannels == 0) {
		ofLogError(kModule) << "setup(): no input or output channels asked for";
		return false;
	}
	return open();
}

bool ofRtAudioSoundStream::open() {
	tickCount = 0;
	xrunCount = 0;
	stallTicks = 0;
	stallSinceMicros = 0;
	std::unique_ptr<RtAudio> made = makeRtAudio(reopening);
	if (!made) return false;
	RtAudio& audio = *made;
	link = std::make_shared<ofRtAudioStreamLink>(std::move(made), this);
	try {
		RtAudio::StreamParameters inParams, outParams;
		if (nInputChannels > 0) {
			inParams.deviceId = inDeviceID >= 0 ? unsigned(inDeviceID) : audio.getDefaultInputDevice();
			inParams.nChannels = unsigned(nInputChannels);
		}
		if (nOutputChannels > 0) {
			outParams.deviceId = outDeviceID >= 0 ? unsigned(outDeviceID) : audio.getDefaultOutputDevice();
			outParams.nChannels = unsigned(nOutputChannels);
		}
		RtAudio::StreamOptions options;
		options.flags = RTAUDIO_SCHEDULE_REALTIME;
		options.numberOfBuffers = unsigned(numberOfBuffers > 0 ? numberOfBuffers : 0);
		options.priority = 1;
		unsigned int blockFrames = unsigned(bufferSize);
		audio.openStream(nOutputChannels > 0 ? &outParams : nullptr, nInputChannels > 0 ? &inParams : nullptr,
		                 RTAUDIO_FLOAT32, unsigned(sampleRate), &blockFrames, &ofRtAudioSoundStream::rtAudioCallback,
		                 link.get(), &options, &onRtAudioError);
		if (!audio.isStreamOpen()) {
			link.reset();
			return false;
		}
		bufferSize = int(blockFrames);
		audio.startStream();
		return audio.isStreamRunning();
	} catch (const std::exception& e) {
		if (!reopening) ofLogError(kModule) << "setup(): " << e.what();
		ofRtAudioStreamLink::release(std::move(link), 0);
		return false;
	}
}

void ofRtAudioSoundStream::start() {
	if (link || !stopped) return;
	stopped = false;
	(void)open(); // it says why when it does not open
}

void ofRtAudioSoundStream::stop() {
	if (!link && !serverLost) return;
	closeStream();
	serverLost = false; // a stream stopped on purpose is not reopened
	stopped = true;
}

void ofRtAudioSoundStream::close() {
	closeStream();
	serverLost = false; // a stream closed on purpose is not reopened
	stopped = false;
	soundInput = nullptr;
	soundOutput = nullptr;
}

void ofRtAudioSoundStream::closeStream() {
	if (!link) return;
	if (ofRtAudioStreamLink::release(std::move(link), kCloseSeconds)) return;
	std::string name = nInputChannels > 0 && nOutputChannels > 0 ? "input and output stream"
	                   : nInputChannels > 0                      ? "input stream"
	                                                             : "output stream";
	const int device = nInputChannels > 0 ? inDeviceID : outDeviceID;
	name += device >= 0 ? " on device " + std::to_string(device) : " on the default device";
	ofLogWarning(kModule) << "close(): the " << name << " did not close within " << kCloseSeconds
	                      << " s: the sound server holds it, it is given up";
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
                                          void* user) {
	auto* link = static_cast<ofRtAudioStreamLink*>(user);
	auto* stream = static_cast<ofRtAudioSoundStream*>(link->enter());
	if (!stream) {
		link->leave();
		return 2; // closed or given up: RtAudio writes nothing after this
	}
	if (link->isLost()) {
		if (output) std::memset(output, 0, sizeof(float) * frames * unsigned(stream->nOutputChannels));
		link->leave();
		return 2; // stop at once: every read and write fails until the server is back
	}
	if (status) stream->xrunCount.fetch_add(1, std::memory_order_relaxed);
	processBlock(stream->soundInput, stream->soundOutput, static_cast<float*>(input), static_cast<float*>(output),
	             int(frames), stream->nInputChannels, stream->nOutputChannels, stream->inDeviceID, stream->outDeviceID,
	             stream->tickCount);
	++stream->tickCount;
	link->leave();
	return 0;
}
