/*
 * Wraps the audio object property calls into device-level queries: the default input and output
 * ids, the device list for one direction, lookup by id or by name, and one-line shortcuts that
 * look a device up and forward a volume, mute or rate operation to it. Every lookup builds the
 * device list again from the system object, so each shortcut enumerates all devices anew. A lookup
 * that finds nothing logs a warning and returns a copy of dummy. Failures show up as the id
 * 0xFFFFFFFF, an empty list or a dummy device.
 */
#include "AudioDeviceManager.h"

#include "AudioObjectFunctions.h"
#include "ProgramLog.h"

#include <utility>

// Default-constructed, so its id is 0xFFFFFFFF and its channel counts are -1; lookups return
// copies of it by value.
AudioDevice AudioDeviceManager::dummy;

void AudioDeviceManager::setBackend(std::shared_ptr<AudioObjectBackend> backend) {
	AudioObjectSetBackend(std::move(backend));
}

namespace {

AudioObjectPropertyAddress defaultDeviceAddress(bool isInput) {
	return {isInput ? kAudioHardwarePropertyDefaultInputDevice : kAudioHardwarePropertyDefaultOutputDevice,
	        kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster};
}

} // namespace

unsigned long AudioDeviceManager::getDefaultDeviceId(bool isInput) {
	const AudioObjectPropertyAddress address = defaultDeviceAddress(isInput);
	AudioObjectID id = 0xFFFFFFFF;
	std::uint32_t size = sizeof id;
	// The size check rejects a reply shorter than one id, which would leave id only partly
	// written; any failure gives the no-device value 0xFFFFFFFF.
	const OSStatus status = AudioObjectGetPropertyData(kAudioObjectSystemObject, &address, 0, nullptr, &size, &id);
	if (status != kAudioHardwareNoError || size != sizeof id) {
		ProgramLog() << ProgramLog::format("Error getting default %s device.", isInput ? "Input" : "Output");
		return 0xFFFFFFFF;
	}
	return id;
}

bool AudioDeviceManager::setDefaultDevice(unsigned long id, bool isInput) {
	const AudioObjectPropertyAddress address = defaultDeviceAddress(isInput);
	const AudioObjectID device = static_cast<AudioObjectID>(id);
	const OSStatus status =
	        AudioObjectSetPropertyData(kAudioObjectSystemObject, &address, 0, nullptr, sizeof device, &device);
	if (status != kAudioHardwareNoError) {
		ProgramLog() << ProgramLog::format(
		        "Error in AudioObjectSetPropertyData: kAudioHardwarePropertyDefaultOutputDevice: %d", int(status));
		return false;
	}
	return true;
}

AudioDevice AudioDeviceManager::getDefaultDevice(bool isInput) {
	return getAudioDevice(getDefaultDeviceId(isInput), isInput);
}

std::vector<AudioDevice> AudioDeviceManager::getAudioDevices(bool isInput) {
	std::vector<AudioDevice> devices;
	const AudioObjectPropertyAddress address{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal,
	                                         kAudioObjectPropertyElementMaster};
	std::uint32_t size = 0;
	// Two calls, the byte size first and then the data; fewer bytes than one id means there are no
	// devices, and the list comes back empty.
	if (AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &address, 0, nullptr, &size) !=
	            kAudioHardwareNoError ||
	    size < sizeof(AudioObjectID)) {
		return devices;
	}
	// For example, 20 bytes make room for 5 ids; size is then set to that buffer's exact byte
	// count, the capacity passed to the read.
	std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID));
	size = std::uint32_t(ids.size() * sizeof(AudioObjectID));
	if (AudioObjectGetPropertyData(kAudioObjectSystemObject, &address, 0, nullptr, &size, ids.data()) !=
	    kAudioHardwareNoError) {
		return devices;
	}
	ids.resize(size / sizeof(AudioObjectID)); // the list may have shrunk in between
	for (AudioObjectID id : ids) {
		AudioDevice device;
		device.setup(id, isInput);
		// Only devices that report at least one channel for the direction given to setup are kept.
		if (device.getNumChannels() > 0) devices.push_back(device);
	}
	return devices;
}

AudioDevice AudioDeviceManager::getAudioDevice(unsigned long id, bool isInput) {
	// A linear search over a fresh enumeration; the first device with a matching id wins.
	for (const AudioDevice& device : getAudioDevices(isInput)) {
		if (device.id == id) return device;
	}
	ProgramLog() << "Warning could not find device with id " << id;
	return dummy;
}

AudioDevice AudioDeviceManager::getAudioDevice(std::string name, bool isInput) {
	for (const AudioDevice& device : getAudioDevices(isInput)) {
		// A substring match, not equality: the first device whose name contains name is returned,
		// so a short name can pick an earlier device with a longer name.
		if (device.getName().find(name) != std::string::npos) return device;
	}
	ProgramLog() << "Warning could not find device with name " << name;
	return dummy;
}

bool AudioDeviceManager::setDeviceVolumeMaster(unsigned long id, bool isInput, float volume) {
	// Each shortcut goes through getAudioDevice, so for an unknown id it logs a warning and then
	// runs the operation on a copy of dummy.
	return getAudioDevice(id, isInput).setVolumeMaster(volume);
}

bool AudioDeviceManager::setDeviceVolumeChannels(unsigned long id, bool isInput, float volume) {
	return getAudioDevice(id, isInput).setVolumeChannels(volume);
}

float AudioDeviceManager::getDeviceVolume(unsigned long id, bool isInput) {
	return getAudioDevice(id, isInput).getVolume();
}

bool AudioDeviceManager::setMute(unsigned long id, bool isInput, bool mute) {
	return getAudioDevice(id, isInput).setMute(mute);
}

double AudioDeviceManager::getDeviceSampleRate(unsigned long id, bool isInput) {
	return getAudioDevice(id, isInput).getSampleRate();
}

bool AudioDeviceManager::isAvailable() {
	const AudioObjectPropertyAddress address{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal,
	                                         kAudioObjectPropertyElementMaster};
	std::uint32_t size = 0;
	// Only the not-running error counts as unavailable; any other failure still reports true, and
	// the size read is thrown away.
	return AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &address, 0, nullptr, &size) !=
	       kAudioHardwareNotRunningError;
}

unsigned long AudioDeviceManager::getMonitoredDeviceId(unsigned long inputId) {
	const AudioObjectPropertyAddress address{kAudioDevicePropertyMonitoredDevice, kAudioObjectPropertyScopeInput,
	                                         kAudioObjectPropertyElementMaster};
	AudioObjectID twin = 0xFFFFFFFF;
	std::uint32_t size = sizeof twin;
	const auto object = static_cast<AudioObjectID>(inputId);
	// The property is checked for first, so a device without a monitored device gives 0xFFFFFFFF
	// without a read; the input scope is used because inputId names a capture device.
	if (!AudioObjectHasProperty(object, &address) ||
	    AudioObjectGetPropertyData(object, &address, 0, nullptr, &size, &twin) != kAudioHardwareNoError ||
	    size != sizeof twin) {
		return 0xFFFFFFFF;
	}
	return twin;
}
