/*
 * Wraps one audio device id and reads or writes its channel count, name, volumes, mute and sample
 * rate through audio object property calls. setup() must come first: it sets the id and the
 * direction, and scope() uses that direction for the name and volume queries. Channel counts are
 * probed once and cached. Volumes go to the master element or to the device's preferred stereo
 * pair, read fresh on each call into a 64-entry array.
 */
#include "AudioDevice.h"

#include "AudioObjectFunctions.h"
#include "ProgramLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxPairEntries = 64;

float clampVolume(float v) {
	// std::clamp would pass NaN through unchanged, because every comparison with NaN is false, so
	// NaN is mapped to silence explicitly.
	if (std::isnan(v)) return 0.0f;
	return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void AudioDevice::setup(unsigned long deviceId, bool input) {
	id = static_cast<unsigned int>(deviceId);
	isInput = input;
	// The caches are reset to -1 first so that the getters below probe the new device instead of
	// returning counts from the last one.
	outputChannels = -1;
	inputChannels = -1;
	outputChannels = getNumOutputChannels();
	inputChannels = getNumInputChannels();
}

unsigned int AudioDevice::scope() const {
	return isInput ? kAudioObjectPropertyScopeInput : kAudioObjectPropertyScopeOutput;
}

int AudioDevice::probeChannels(unsigned int probeScope) const {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyStreamConfiguration, probeScope,
	                                         kAudioObjectPropertyElementMaster};
	std::uint32_t size = 0;
	if (AudioObjectGetPropertyDataSize(id, &address, 0, nullptr, &size) != kAudioHardwareNoError) return -1;
	// A reported size too small to hold even a list with no buffers counts as no channels.
	if (size < audioBufferListSize(0)) return 0;
	// Aligned storage for the buffer list.
	std::vector<AudioBuffer> storage(size / sizeof(AudioBuffer) + 1);
	auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
	if (AudioObjectGetPropertyData(id, &address, 0, nullptr, &size, list) != kAudioHardwareNoError) return 0;
	// Trust only the buffers that were actually returned.
	const std::uint32_t present =
	        size < audioBufferListSize(0) ? 0 : std::uint32_t((size - audioBufferListSize(0)) / sizeof(AudioBuffer));
	const std::uint32_t buffers = std::min(list->mNumberBuffers, present);
	int channels = 0;
	for (std::uint32_t i = 0; i < buffers; ++i) channels += int(list->mBuffers[i].mNumberChannels);
	return channels;
}

int AudioDevice::getNumOutputChannels() {
	// A result of 0 is cached, including when the data read fails; only a failed size query (-1)
	// is not.
	if (outputChannels >= 0) return outputChannels;
	const int n = probeChannels(kAudioObjectPropertyScopeOutput);
	if (n < 0) return 0; // not stored: asked again next time
	outputChannels = n;
	return n;
}

int AudioDevice::getNumInputChannels() {
	if (inputChannels >= 0) return inputChannels;
	const int n = probeChannels(kAudioObjectPropertyScopeInput);
	if (n < 0) return 0;
	inputChannels = n;
	return n;
}

int AudioDevice::getNumChannels() { return isInput ? getNumInputChannels() : getNumOutputChannels(); }

std::string AudioDevice::getName() const {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyDeviceName, scope(),
	                                         kAudioObjectPropertyElementMaster};
	char buffer[64] = {};
	std::uint32_t size = sizeof buffer;
	if (AudioObjectGetPropertyData(id, &address, 0, nullptr, &size, buffer) != kAudioHardwareNoError) return "";
	// Forced termination cuts a name that fills the buffer to 63 characters.
	buffer[sizeof buffer - 1] = '\0';
	return std::string(buffer);
}

bool AudioDevice::setVolumeMaster(float volume) {
	const float v = clampVolume(volume);
	const AudioObjectPropertyAddress address{kAudioDevicePropertyVolumeScalar, scope(),
	                                         kAudioObjectPropertyElementMaster};
	if (!AudioObjectHasProperty(id, &address)) return false;
	return AudioObjectSetPropertyData(id, &address, 0, nullptr, sizeof v, &v) == kAudioHardwareNoError;
}

bool AudioDevice::readStereoPair(unsigned int* channels, int* count) const {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyPreferredChannelsForStereo, scope(),
	                                         kAudioObjectPropertyElementWildcard};
	// Capacity in bytes for the caller's 64-entry array; on return `size` holds the bytes actually
	// written.
	std::uint32_t size = kMaxPairEntries * sizeof(std::uint32_t);
	if (AudioObjectGetPropertyData(id, &address, 0, nullptr, &size, channels) != kAudioHardwareNoError) return false;
	*count = int(size / sizeof(std::uint32_t));
	return true;
}

bool AudioDevice::readVolume(unsigned int element, float* volume) const {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyVolumeScalar, scope(), element};
	if (!AudioObjectHasProperty(id, &address)) return false;
	float v = 0.0f;
	std::uint32_t size = sizeof v;
	// A reply of any other size is treated as a failure rather than as a volume.
	if (AudioObjectGetPropertyData(id, &address, 0, nullptr, &size, &v) != kAudioHardwareNoError || size != sizeof v) {
		return false;
	}
	*volume = v;
	return true;
}

bool AudioDevice::setVolumeChannels(float volume) {
	unsigned int pair[kMaxPairEntries] = {};
	int count = 0;
	if (!readStereoPair(pair, &count)) return false;
	const float v = clampVolume(volume);
	// Only the first two pair entries are set, and channels without a volume are skipped, so with
	// none the result is still true.
	bool allWritten = true; // a device without channel volumes has nothing to set
	for (int i = 0; i < std::min(count, 2); ++i) {
		const AudioObjectPropertyAddress address{kAudioDevicePropertyVolumeScalar, scope(), pair[i]};
		if (!AudioObjectHasProperty(id, &address)) continue;
		if (AudioObjectSetPropertyData(id, &address, 0, nullptr, sizeof v, &v) != kAudioHardwareNoError) {
			allWritten = false;
		}
	}
	return allWritten;
}

float AudioDevice::getVolume() const {
	unsigned int pair[kMaxPairEntries] = {};
	int count = 0;
	// The stereo pair has to be readable even when a master volume exists; otherwise this returns
	// 0.
	if (!readStereoPair(pair, &count)) return 0.0f;
	float v = 0.0f;
	// The master volume takes precedence; otherwise the first pair channel that has a volume is
	// used.
	if (readVolume(kAudioObjectPropertyElementMaster, &v)) {
		if (!isInput) ProgramLog() << ProgramLog::format("Returning the volume master %f", v);
		return v;
	}
	for (int i = 0; i < std::min(count, 2); ++i) {
		if (readVolume(pair[i], &v)) {
			if (!isInput) ProgramLog() << ProgramLog::format("Returning the volume for channel %d %f", i, v);
			return v;
		}
	}
	return 0.0f;
}

bool AudioDevice::hasVolumeMaster() const {
	float v;
	return readVolume(kAudioObjectPropertyElementMaster, &v);
}

float AudioDevice::getVolumeMaster() const {
	float v = 0.0f;
	return readVolume(kAudioObjectPropertyElementMaster, &v) ? v : 0.0f;
}

bool AudioDevice::channelHasVolume(int index) {
	float v;
	unsigned int pair[kMaxPairEntries] = {};
	int count = 0;
	// The bound of 63 keeps the index inside the 64-entry pair array, and it must also be below
	// the device's channel count.
	if (index < 0 || index >= getNumChannels() || index > 63) return false;
	// The index has to be one of the entries the device actually returned.
	if (!readStereoPair(pair, &count) || index >= count) return false;
	return readVolume(pair[index], &v);
}

float AudioDevice::getVolumeChannelForChannel(int index) {
	float v = 0.0f;
	unsigned int pair[kMaxPairEntries] = {};
	int count = 0;
	if (index < 0 || index >= getNumChannels() || index > 63) return 0.0f;
	if (!readStereoPair(pair, &count) || index >= count) return 0.0f;
	return readVolume(pair[index], &v) ? v : 0.0f;
}

bool AudioDevice::setMute(bool mute) {
	// The output scope for either direction: the one caller mutes output devices.
	const AudioObjectPropertyAddress address{kAudioDevicePropertyMute, kAudioObjectPropertyScopeOutput,
	                                         kAudioObjectPropertyElementMaster};
	if (!AudioObjectHasProperty(id, &address)) return false;
	const std::uint32_t value = mute ? 1 : 0;
	return AudioObjectSetPropertyData(id, &address, 0, nullptr, sizeof value, &value) == kAudioHardwareNoError;
}

double AudioDevice::getSampleRate() const {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal,
	                                         kAudioObjectPropertyElementMaster};
	// Returns 0 both when the property is absent and when the read fails or is short.
	if (!AudioObjectHasProperty(id, &address)) return 0.0;
	double rate = 0.0;
	std::uint32_t size = sizeof rate;
	if (AudioObjectGetPropertyData(id, &address, 0, nullptr, &size, &rate) != kAudioHardwareNoError ||
	    size != sizeof rate) {
		return 0.0;
	}
	return rate;
}

bool AudioDevice::setSampleRate(double rate) {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal,
	                                         kAudioObjectPropertyElementMaster};
	if (!AudioObjectHasProperty(id, &address)) return false;
	// Only a failure to set is logged; a device without the property returns false silently.
	if (AudioObjectSetPropertyData(id, &address, 0, nullptr, sizeof rate, &rate) == kAudioHardwareNoError) return true;
	ProgramLog() << "SetSamplerate Failed for " << getName();
	return false;
}
