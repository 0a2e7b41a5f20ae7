/*
 * Forwards each call to the ofBaseSoundStream it holds, which starts as an ofRtAudioSoundStream
 * and can be swapped with setSoundStream. The wrapper adds only two things of its own.
 * findDeviceID looks a device up by name in two passes over the device list. reportXruns compares
 * the backend's running over/underflow count with the count it last reported, so each warning
 * covers only new events. Destroying the wrapper closes whatever stream it holds at that moment.
 */
#include "ofSoundStream.h"

#include "ofLog.h"
#include "ofRtAudioSoundStream.h"

#include <utility>

ofSoundStream::ofSoundStream() : soundStream(std::make_shared<ofRtAudioSoundStream>()) {}

// close() runs on the stream held at destruction, including one that was set with setSoundStream.
ofSoundStream::~ofSoundStream() { close(); }

void ofSoundStream::setSoundStream(std::shared_ptr<ofBaseSoundStream> stream) {
	// A null argument is ignored, so soundStream is never null and the forwarders below can
	// dereference it without a check.
	if (stream) soundStream = std::move(stream);
}

std::shared_ptr<ofBaseSoundStream> ofSoundStream::getSoundStream() { return soundStream; }

std::vector<ofSoundDevice> ofSoundStream::getDeviceList() const { return soundStream->getDeviceList(); }

int ofSoundStream::findDeviceID(const std::string& text) const {
	const std::vector<ofSoundDevice> devices = getDeviceList();
	// An exact name first: PulseAudio's "Monitor of X" contains X, and must not shadow X itself.
	for (const ofSoundDevice& device : devices) {
		if (device.name == text) return device.deviceID;
	}
	// This pass runs only when no name matched exactly. With "Monitor of Speakers" listed before
	// "Speakers", the text "Speak" returns the monitor.
	for (const ofSoundDevice& device : devices) {
		if (device.name.find(text) != std::string::npos) return device.deviceID;
	}
	return -1;
}

void ofSoundStream::listDevices() const { soundStream->listDevices(); }

void ofSoundStream::setDeviceID(int deviceID) { soundStream->setDeviceID(deviceID); }

void ofSoundStream::setInDeviceID(int deviceID) { soundStream->setInDeviceID(deviceID); }

void ofSoundStream::setOutDeviceID(int deviceID) { soundStream->setOutDeviceID(deviceID); }

void ofSoundStream::setInput(ofBaseSoundInput* input) { soundStream->setInput(input); }

void ofSoundStream::setInput(ofBaseSoundInput& input) { soundStream->setInput(&input); }

void ofSoundStream::setOutput(ofBaseSoundOutput* output) { soundStream->setOutput(output); }

void ofSoundStream::setOutput(ofBaseSoundOutput& output) { soundStream->setOutput(&output); }

bool ofSoundStream::setup(int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers) {
	return soundStream->setup(outChannels, inChannels, sampleRate, bufferSize, nBuffers);
}

void ofSoundStream::start() { soundStream->start(); }

void ofSoundStream::stop() { soundStream->stop(); }

void ofSoundStream::close() { soundStream->close(); }

long unsigned long ofSoundStream::getTickCount() const { return soundStream->getTickCount(); }

int ofSoundStream::getNumInputChannels() const { return soundStream->getNumInputChannels(); }

int ofSoundStream::getNumOutputChannels() const { return soundStream->getNumOutputChannels(); }

int ofSoundStream::getSampleRate() const { return soundStream->getSampleRate(); }

int ofSoundStream::getBufferSize() const { return soundStream->getBufferSize(); }

unsigned long ofSoundStream::getXrunCount() const { return soundStream->getXrunCount(); }

void ofSoundStream::reportXruns() {
	const unsigned long count = soundStream->getXrunCount();
	// A new setup starts counting again.
	if (count < reportedXruns) reportedXruns = 0;
	if (count == reportedXruns) return;
	// Example: 5 already reported and the backend now counts 8 gives fresh 3 and the "(3 times)"
	// warning. A following call that still sees 8 logs nothing.
	const unsigned long fresh = count - reportedXruns;
	reportedXruns = count;
	if (fresh == 1) {
		ofLogWarning("ofRtAudioSoundStream") << "stream over/underflow detected";
	} else {
		ofLogWarning("ofRtAudioSoundStream") << "stream over/underflow detected (" << fresh << " times)";
	}
}
