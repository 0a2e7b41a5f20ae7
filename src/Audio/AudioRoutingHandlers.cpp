/*
 * Turns device choices into calls on the live detector. Each handler looks the chosen device up by
 * id, passes its name and rate on to open a stream, and then resets or recomputes the detector's
 * two gains. onAudioInputVolumeChanged is the hub: input and output selection both end in it. It
 * resets the gains to 3 and 1, or, when the system output is a loopback device, derives them from
 * volumes through compensateBeatDetectionForVolume.
 */
#include "AudioRoutingHandlers.h"

#include "AudioDeviceManager.h"
#include "LoopbackRouter.h"
#include "ProgramLog.h"

#include <algorithm>

namespace {

// Equals the id of a default-constructed AudioDevice, which is what a failed lookup returns.
constexpr unsigned long kNoDevice = 0xFFFFFFFF;

// The dummy device's empty name would match every device of the sound streams.
bool isRealDevice(const AudioDevice& device, const std::string& name) {
	return device.id != kNoDevice && !name.empty();
}

} // namespace

AudioRoutingHandlers::AudioRoutingHandlers(LiveDetectorControl& detector) : detector(detector) {}

void AudioRoutingHandlers::onAudioInputDeviceSelected(unsigned long id) {
	AudioDevice device = AudioDeviceManager::getAudioDevice(id, true);
	const std::string name = device.getName();
	const double rate = device.getSampleRate();
	ProgramLog() << "ofApp :: onAudioInputDeviceSelected : trying to set it to " << name << " sample rate: " << rate;
	// A failed lookup leaves the input stream as it was, but the gains below are still reset.
	if (isRealDevice(device, name)) {
		detector.setInputDevice(name, int(rate));
	}
	// Set before the volume check so that a plain output ends at 3; with a loopback output the
	// call below overwrites it with the volume-based gain.
	detector.setFFTInputMult(3.0f);
	onAudioInputVolumeChanged();
}

void AudioRoutingHandlers::onAudioInputVolumeChanged() {
	AudioDevice out = AudioDeviceManager::getDefaultDevice(false);
	if (LoopbackRouter::isLoopbackName(out.getName())) {
		compensateBeatDetectionForVolume(out.id, false);
	} else {
		detector.setFFTInputMult(3.0f);
		detector.setOutputVolumeMult(1.0f);
	}
}

void AudioRoutingHandlers::onAudioOutputDeviceSelected(unsigned long) { onAudioInputVolumeChanged(); }

void AudioRoutingHandlers::onAudioOutputVolumeChanged() {
	AudioDevice out = AudioDeviceManager::getDefaultDevice(false);
	// Unlike an input change, a non-loopback output here leaves both gains as they are.
	if (LoopbackRouter::isLoopbackName(out.getName())) {
		compensateBeatDetectionForVolume(out.id, false);
	}
}

void AudioRoutingHandlers::onAudioReRouteOutputDeviceSelected(unsigned long id) {
	AudioDevice device = AudioDeviceManager::getAudioDevice(id, false);
	const std::string name = device.getName();
	if (!isRealDevice(device, name)) {
		onAudioReRouteOutputDeviceClose();
		return;
	}
	int channels = device.getNumChannels();
	const int systemChannels = AudioDeviceManager::getDefaultDevice(false).getNumChannels();
	// For example, a 6-channel device with a 2-channel system output opens with 2 channels; a
	// system output that reports 0 or fewer keeps the device's own count.
	if (systemChannels > 0 && systemChannels < channels) {
		channels = systemChannels;
	}
	// The gains are set before the pass-through stream opens.
	onAudioInputVolumeChanged();
	detector.setOutputDevice(name, int(device.getSampleRate()), channels);
}

void AudioRoutingHandlers::onAudioReRouteOutputDeviceClose() {
	detector.setFFTInputMult(3.0f);
	detector.setOutputVolumeMult(1.0f);
	// By id: a name such as "-1" would be looked up, and real device names contain it.
	detector.closeOutputDevice();
}

void AudioRoutingHandlers::onAudioInputDeviceClose() { detector.closeInputDevice(); }

float AudioRoutingHandlers::fftGainForVolume(float v) {
	// The floor keeps 1/v finite: v=0 becomes 0.001, giving 1000 × 39.962 ≈ 39962. Above 1, t
	// clamps to 1 and the gain falls as 2/v.
	v = std::max(v, 0.001f);
	const float t = std::clamp(v, 0.0f, 1.0f);
	return (1.0f / v) * (40.0f + t * (2.0f - 40.0f));
}

float AudioRoutingHandlers::outputGainForVolumes(int n, float s) {
	// An output without volume controls plays at full volume.
	if (n == 0) {
		n = 1;
		s = 1.0f;
	}
	// For example, a master at 1.0 plus two channels at 0.5 give n=3 and s=2, so the gain is 3/2 ×
	// 0.98 = 1.47; the 0.01 floor caps a silent output at n × 98.
	return float(n) / std::max(s, 0.01f) * 0.98f;
}

void AudioRoutingHandlers::compensateBeatDetectionForVolume(unsigned long id, bool isInput) {
	// Without a router, the current default output is taken as the real output.
	const LoopbackRouter* current = router.load();
	const unsigned long realId =
	        current ? current->getCurrentOutputDeviceId() : AudioDeviceManager::getDefaultDeviceId(false);
	const float v = AudioDeviceManager::getDeviceVolume(id, isInput);

	AudioDevice real = AudioDeviceManager::getAudioDevice(realId, false);
	const bool hasMaster = real.hasVolumeMaster();
	ProgramLog() << "output = " << real.getName() << " has master = " << (hasMaster ? 1 : 0)
	             << " master vol = " << real.getVolumeMaster();
	int n = 0;
	float s = 0.0f;
	if (hasMaster) {
		s = real.getVolumeMaster();
		n = 1;
	}
	const int channels = real.getNumChannels();
	// Channel indices run from 0 to channels-1; only those with a volume control add to n and s.
	for (int i = 0; i < channels; ++i) {
		if (real.channelHasVolume(i)) {
			n += 1;
			s += real.getVolumeChannelForChannel(i);
		}
	}
	detector.setOutputVolumeMult(outputGainForVolumes(n, s));
	detector.setFFTInputMult(fftGainForVolume(v));
}
