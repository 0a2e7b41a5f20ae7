#include "ofRtAudioSoundStream.h"

#include "ofLog.h"
#include "ofMath.h"
#include "ofRtAudioApi.h"
#include "ofRtAudioStreamClosing.h"
#include "ofRtAudioStreamLink.h"
#include "ofRtAudioStreamOpening.h"
#include "ofSoundServerCheck.h"
#include "ofSoundStallWatch.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

const char* const kModule = "ofRtAudioSoundStream";

std::mutex& registryMutex() {
	static std::mutex m;
	return m;
}

std::vector<ofRtAudioSoundStream*>& registry() {
	static auto* streams = new std::vector<ofRtAudioSoundStream*>();
	return *streams;
}

uint64_t nowMicros() { return ofSoundServerCheck::nowMicros(); }

void onRtAudioError(RtAudioError::Type type, const std::string& text) {
	// On a callback thread: a failed read or write means the server went away (the main thread says
	// so, once); the rest follows from a lost stream stopping. The audio thread never logs.
	if (ofRtAudioStreamLink* link = ofRtAudioStreamLink::ofThisThread()) {
		if (ofRtAudioStreamLink::isReadOrWriteError(text)) link->markLost();
		return;
	}
	// While opening: the main thread logs it, when the open was asked for by setup() or start().
	if (ofRtAudioStreamOpening::keep(type, text)) return;
	// While closing: closed as far as it goes, nobody to tell.
	if (ofRtAudioStreamClosing::onThisThread()) return;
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
	ofRtAudioStreamClosing::settle(closing);
}

void ofRtAudioSoundStream::reopenLostStreams() {
	// Held throughout, so no stream can be destroyed while it is being looked at.
	std::lock_guard<std::mutex> lock(registryMutex());
	for (ofRtAudioSoundStream* s : registry()) s->update();
}

bool ofRtAudioSoundStream::isServerLost() const { return serverLost || (link && link->isLost()); }

void ofRtAudioSoundStream::update() {
	ofRtAudioStreamClosing::prune(closing);
	takeOpening();
	if (link) watchForStall();
	if (opening) watchOpening();
	reopenIfLost();
}

void ofRtAudioSoundStream::watchForStall() {
	const long unsigned long ticks = tickCount;
	if (stallWatch.look(ticks, link->isLost(), link->serverCookie(), nowMicros()) == ofSoundStallWatch::Stall::Lost) {
		link->markLost();
	}
}

void ofRtAudioSoundStream::watchOpening() {
	// An open that waits on a server that does not answer: the stream is lost (said once), and the
	// open in flight is waited for.
	if (serverLost) return;
	const uint64_t now = nowMicros();
	if (stallWatch.lookAtOpen(now) == ofSoundStallWatch::Open::Lost) {
		serverLost = true;
		lostSinceMicros = now;
	}
}

void ofRtAudioSoundStream::reopenIfLost() {
	if (link && link->isLost()) {
		serverLost = true;
		lostSinceMicros = nowMicros();
		// Closed in the background, without a line: its callback thread may never come back.
		ofRtAudioStreamLink::release(std::move(link));
	}
	if (serverLost && !lossReported) {
		ofLogWarning(kModule) << "the sound server stopped answering: the stream waits for it to come back";
		lossReported = true;
	}
	if (opening || !serverLost) return; // one open at a time, however long it takes
	// Opened again once a server answers: asked once a second meanwhile.
	if (ofSoundServerCheck::answersSince(lostSinceMicros, nextAskMicros)) startOpening(false);
}

std::vector<ofSoundDevice> ofRtAudioSoundStream::getDeviceList() const {
	std::string error;
	std::vector<ofSoundDevice> devices = ofRtAudioApi::deviceList(&error);
	if (!error.empty()) ofLogError(kModule) << error;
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
	takeOpening();
	closeStream(); // the targets stay: they may have been set for this new stream
	letGoOfOpening();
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
	return open(true);
}

bool ofRtAudioSoundStream::open(bool reportFailure) {
	if (!ofRtAudioApi::hasDevices()) return false;
	startOpening(reportFailure);
	if (!ofSoundServerCheck::waitForCall(*opening)) return true; // it starts by itself once open
	takeOpening();
	return link != nullptr || serverLost;
}

void ofRtAudioSoundStream::startOpening(bool reportFailure) {
	tickCount = 0;
	xrunCount = 0;
	stallWatch.openStarts(nowMicros());
	ofRtAudioStreamOpening::Settings settings;
	settings.outChannels = nOutputChannels;
	settings.inChannels = nInputChannels;
	settings.outDeviceID = outDeviceID;
	settings.inDeviceID = inDeviceID;
	settings.sampleRate = unsigned(sampleRate);
	settings.frames = unsigned(bufferSize);
	settings.numberOfBuffers = unsigned(numberOfBuffers > 0 ? numberOfBuffers : 0);
	settings.realtime = true;
	settings.showWarnings = reportFailure;
	settings.callback = &ofRtAudioSoundStream::rtAudioCallback;
	settings.errorCallback = &onRtAudioError;
	opening = ofRtAudioStreamOpening::start(settings, this, true);
	openingReports = reportFailure;
}

void ofRtAudioSoundStream::takeOpening() {
	if (!opening || !opening->hasEnded()) return;
	const std::shared_ptr<ofRtAudioStreamOpening> ended = std::move(opening);
	const ofRtAudioStreamOpening::Outcome outcome = ended->outcome();
	if (openingReports && !serverLost) {
		for (const ofRtAudioStreamOpening::Message& m : ended->messages()) {
			if (m.error) {
				ofLogError(kModule) << m.text;
			} else {
				ofLogWarning(kModule) << m.text;
			}
		}
		if (outcome == ofRtAudioStreamOpening::Outcome::Failed && !ended->failure().empty()) {
			ofLogError(kModule) << "setup(): " << ended->failure();
		}
	}
	if (outcome == ofRtAudioStreamOpening::Outcome::Opened) {
		link = ended->take();
		bufferSize = int(ended->frames());
		stallWatch.opened(tickCount);
		serverLost = false;
		if (lossReported) {
			lossReported = false;
			ofLogNotice(kModule) << "the sound server answers again: stream reopened";
		}
		return;
	}
	// A stream that never opened for setup() is not opened again: it said why.
	if (outcome == ofRtAudioStreamOpening::Outcome::Failed && openingReports && !serverLost) return;
	serverLost = true;
	lostSinceMicros = nowMicros(); // tried again once a newer answer says the server answers
}

void ofRtAudioSoundStream::letGoOfOpening() {
	if (!opening) return;
	// Never started once let go; one that runs already is released as a running stream is. One
	// still in flight ends on its own thread, and closes there what it opened.
	if (std::shared_ptr<ofRtAudioStreamLink> opened = opening->abandon()) {
		link = std::move(opened);
		closeStream();
	}
	opening.reset();
}

void ofRtAudioSoundStream::start() {
	takeOpening();
	if (link || opening || !stopped) return;
	stopped = false;
	(void)open(true); // it says why when it does not open
}

void ofRtAudioSoundStream::stop() {
	takeOpening();
	if (!link && !serverLost && !opening) return;
	closeStream();
	letGoOfOpening();
	serverLost = false; // a stream stopped on purpose is not reopened
	lossReported = false;
	stopped = true;
}

void ofRtAudioSoundStream::close() {
	takeOpening();
	closeStream();
	letGoOfOpening();
	serverLost = false; // a stream closed on purpose is not reopened
	lossReported = false;
	stopped = false;
	soundInput = nullptr;
	soundOutput = nullptr;
}

std::string ofRtAudioSoundStream::givenUpLine() const {
	std::string name = nInputChannels > 0 && nOutputChannels > 0 ? "input and output stream"
	                   : nInputChannels > 0                      ? "input stream"
	                                                             : "output stream";
	const int device = nInputChannels > 0 ? inDeviceID : outDeviceID;
	name += device >= 0 ? " on device " + std::to_string(device) : " on the default device";
	std::ostringstream line;
	line << "close(): the " << name << " did not close within " << kCloseSeconds
	     << " s: the sound server holds it, it is given up";
	return line.str();
}

void ofRtAudioSoundStream::closeStream() {
	if (!link) return;
	closing.push_back(ofRtAudioStreamLink::release(std::move(link), kModule, givenUpLine()));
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
