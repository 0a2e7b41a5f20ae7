/*
 * Keeps every property as a byte vector in one map keyed by object, selector, scope and element,
 * with a single mutex over that map, the failure maps, the device list and the write log.
 * addDevice and removeDevice build or drop a device's entries and update the id list, which
 * storeDeviceList mirrors into the system object's device-list property. Reads and writes check
 * the failure maps set by failGet and failSet before the stored values. A successful write must
 * hit an existing property, is appended to the write log, and reaches listeners only after the
 * mutex is released.
 */
#include "ScriptedAudioBackend.h"

#include <algorithm>
#include <iterator>
#include <utility>

void ScriptedAudioBackend::addDevice(const ScriptedAudioDevice& d) {
	struct Direction {
		AudioObjectPropertyScope scope;
		std::uint32_t channels;
	};
	// Both directions get a stream configuration and a name even with zero channels, so a scope
	// without channels reads as present but holds a list with no buffers.
	const Direction directions[] = {{kAudioObjectPropertyScopeInput, d.inputChannels},
	                                {kAudioObjectPropertyScopeOutput, d.outputChannels}};
	for (const auto& dir : directions) {
		// The zero-filled bytes are sized for one buffer or none: a device with 2 inputs and no
		// outputs gets an input list of one 2-channel buffer and an output list with
		// mNumberBuffers 0.
		std::vector<std::uint8_t> config(audioBufferListSize(dir.channels > 0 ? 1 : 0), 0);
		auto* list = reinterpret_cast<AudioBufferList*>(config.data());
		list->mNumberBuffers = dir.channels > 0 ? 1 : 0;
		if (dir.channels > 0) list->mBuffers[0].mNumberChannels = dir.channels;
		setBytes(d.id, {kAudioDevicePropertyStreamConfiguration, dir.scope, 0}, std::move(config));
		setString(d.id, {kAudioDevicePropertyDeviceName, dir.scope, 0}, d.name);
		// Volume and stereo-pair properties exist only in a direction that has channels.
		if (dir.channels == 0) continue;
		if (d.masterVolume) setValue(d.id, {kAudioDevicePropertyVolumeScalar, dir.scope, 0}, *d.masterVolume);
		for (std::size_t i = 0; i < d.channelVolumes.size(); ++i) {
			// Element 0 holds the master volume, so channelVolumes[i] is stored at element i + 1:
			// three values land on elements 1, 2 and 3.
			setValue(d.id, {kAudioDevicePropertyVolumeScalar, dir.scope, AudioObjectPropertyElement(i + 1)},
			         d.channelVolumes[i]);
		}
		if (d.preferredStereo) {
			setValue(d.id,
			         {kAudioDevicePropertyPreferredChannelsForStereo, dir.scope, kAudioObjectPropertyElementWildcard},
			         *d.preferredStereo);
		}
	}
	// Mute is kept on the output scope only and needs output channels; monitorOf likewise needs
	// input channels.
	if (d.mute && d.outputChannels > 0) {
		setValue(d.id, {kAudioDevicePropertyMute, kAudioObjectPropertyScopeOutput, 0}, *d.mute);
	}
	if (d.sampleRate) {
		setValue(d.id, {kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, 0}, *d.sampleRate);
	}
	if (d.monitorOf && d.inputChannels > 0) {
		setValue(d.id, {kAudioDevicePropertyMonitoredDevice, kAudioObjectPropertyScopeInput, 0}, *d.monitorOf);
	}
	// Stored as a std::uint32_t 1, so value<std::uint32_t> reads it back.
	setValue(d.id, {kAudioDevicePropertyDeviceIsAlive, kAudioObjectPropertyScopeGlobal, 0}, std::uint32_t(1));
	{
		// The id is listed only after its properties exist. Nothing is notified here, unlike in
		// removeDevice.
		std::lock_guard<std::mutex> lock(mutex_);
		devices_.push_back(d.id);
	}
	storeDeviceList();
}

// The id leaves the list and every property of that object goes under one lock, so no reader sees
// a half-removed device.
void ScriptedAudioBackend::removeDevice(AudioObjectID id) {
	{
		std::lock_guard<std::mutex> lock(mutex_);
		devices_.erase(std::remove(devices_.begin(), devices_.end(), id), devices_.end());
		for (auto it = properties_.begin(); it != properties_.end();) {
			it = std::get<0>(it->first) == id ? properties_.erase(it) : std::next(it);
		}
	}
	// The list is rewritten before the notifications, so a listener reading it already misses the
	// id; the alive notice is sent though the device's own properties are gone.
	storeDeviceList();
	listeners_.notify(id, {{kAudioDevicePropertyDeviceIsAlive, kAudioObjectPropertyScopeGlobal, 0}});
	listeners_.notify(kAudioObjectSystemObject, {{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal, 0}});
}

// The ids are copied under the lock and the lock dropped before setBytes, which takes the same
// non-recursive mutex again.
void ScriptedAudioBackend::storeDeviceList() {
	std::vector<AudioObjectID> ids;
	{
		std::lock_guard<std::mutex> lock(mutex_);
		ids = devices_;
	}
	std::vector<std::uint8_t> bytes(ids.size() * sizeof(AudioObjectID));
	// An empty list stores a zero-byte property, so its size reads as 0 and memcpy is not called
	// with an empty vector's data.
	if (!ids.empty()) std::memcpy(bytes.data(), ids.data(), bytes.size());
	setBytes(kAudioObjectSystemObject, {kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal, 0},
	         std::move(bytes));
}

// Goes through setValue, so unlike a setPropertyData write it neither checks the id against the
// device list, records a write, nor notifies listeners.
void ScriptedAudioBackend::setDefaultDevice(bool isInput, AudioObjectID id) {
	setValue(kAudioObjectSystemObject,
	         {isInput ? kAudioHardwarePropertyDefaultInputDevice : kAudioHardwarePropertyDefaultOutputDevice,
	          kAudioObjectPropertyScopeGlobal, 0},
	         id);
}

// Creates or overwrites the value with no write record or notification, whatever failGet or
// failSet say about that address.
void ScriptedAudioBackend::setBytes(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                    std::vector<std::uint8_t> bytes) {
	std::lock_guard<std::mutex> lock(mutex_);
	properties_[key(object, address)] = std::move(bytes);
}

// A terminating zero byte is kept, so "abc" is stored as 4 bytes.
void ScriptedAudioBackend::setString(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                     const std::string& text) {
	std::vector<std::uint8_t> bytes(text.begin(), text.end());
	bytes.push_back(0);
	setBytes(object, address, std::move(bytes));
}

void ScriptedAudioBackend::removeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) {
	std::lock_guard<std::mutex> lock(mutex_);
	properties_.erase(key(object, address));
}

// Failures live in their own maps, so the stored value is untouched; a second call for the same
// address replaces the status, and only clearFailures removes them.
void ScriptedAudioBackend::failGet(AudioObjectID object, const AudioObjectPropertyAddress& address, OSStatus status) {
	std::lock_guard<std::mutex> lock(mutex_);
	getFailures_[key(object, address)] = status;
}

void ScriptedAudioBackend::failSet(AudioObjectID object, const AudioObjectPropertyAddress& address, OSStatus status) {
	std::lock_guard<std::mutex> lock(mutex_);
	setFailures_[key(object, address)] = status;
}

void ScriptedAudioBackend::clearFailures() {
	std::lock_guard<std::mutex> lock(mutex_);
	getFailures_.clear();
	setFailures_.clear();
}

std::vector<ScriptedAudioBackend::Write> ScriptedAudioBackend::writes() const {
	std::lock_guard<std::mutex> lock(mutex_);
	return writes_;
}

void ScriptedAudioBackend::clearWrites() {
	std::lock_guard<std::mutex> lock(mutex_);
	writes_.clear();
}

std::optional<std::vector<std::uint8_t>>
ScriptedAudioBackend::storedBytes(AudioObjectID object, const AudioObjectPropertyAddress& address) const {
	std::lock_guard<std::mutex> lock(mutex_);
	auto it = properties_.find(key(object, address));
	if (it == properties_.end()) return std::nullopt;
	return it->second;
}

// Looks only at stored values, so an address made to fail by failGet still reports present.
bool ScriptedAudioBackend::hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) {
	return storedBytes(object, address).has_value();
}

OSStatus ScriptedAudioBackend::getPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                   std::uint32_t* outSize) {
	std::lock_guard<std::mutex> lock(mutex_);
	// The failure is checked before existence, so failGet also works on an address with no stored
	// value.
	auto failure = getFailures_.find(key(object, address));
	if (failure != getFailures_.end()) return failure->second;
	auto it = properties_.find(key(object, address));
	if (it == properties_.end()) return kAudioHardwareUnknownPropertyError;
	*outSize = std::uint32_t(it->second.size());
	return kAudioHardwareNoError;
}

OSStatus ScriptedAudioBackend::getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                               std::uint32_t* ioSize, void* data) {
	std::lock_guard<std::mutex> lock(mutex_);
	auto failure = getFailures_.find(key(object, address));
	if (failure != getFailures_.end()) return failure->second;
	auto it = properties_.find(key(object, address));
	if (it == properties_.end()) return kAudioHardwareUnknownPropertyError;
	// Like the real thing, a short buffer gets the first bytes.
	const std::uint32_t n = std::min<std::uint32_t>(*ioSize, std::uint32_t(it->second.size()));
	// An 8-byte property read with *ioSize 4 copies the first 4; read with *ioSize 16 it copies 8
	// and sets *ioSize to 8. With n of 0 data is never touched.
	if (n > 0) std::memcpy(data, it->second.data(), n);
	*ioSize = n;
	return kAudioHardwareNoError;
}

OSStatus ScriptedAudioBackend::setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                               std::uint32_t size, const void* data) {
	{
		std::lock_guard<std::mutex> lock(mutex_);
		const Key k = key(object, address);
		// Checks run in this order: scripted failure, missing property, then the default-device
		// rules below; any of them returns before anything is stored or recorded.
		auto failure = setFailures_.find(k);
		if (failure != setFailures_.end()) return failure->second;
		auto it = properties_.find(k);
		if (it == properties_.end()) return kAudioHardwareUnknownPropertyError;
		const auto* p = static_cast<const std::uint8_t*>(data);
		std::vector<std::uint8_t> bytes(p, p + size);
		if (object == kAudioObjectSystemObject && (address.mSelector == kAudioHardwarePropertyDefaultInputDevice ||
		                                           address.mSelector == kAudioHardwarePropertyDefaultOutputDevice)) {
			AudioObjectID id = 0;
			if (size != sizeof id) return kAudioHardwareBadPropertySizeError;
			std::memcpy(&id, data, sizeof id);
			if (std::find(devices_.begin(), devices_.end(), id) == devices_.end()) return kAudioHardwareBadDeviceError;
		}
		// The stored bytes take the written size, which may differ from the old one.
		writes_.push_back(Write{object, address, bytes});
		it->second = std::move(bytes);
	}
	// Listeners are notified after the lock is released, so one that reads this backend back does
	// not block on mutex_.
	listeners_.notify(object, {address});
	return kAudioHardwareNoError;
}

// Never fails; the address need not hold a value to be listened to.
OSStatus ScriptedAudioBackend::addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                   AudioObjectPropertyListener listener,
                                                   AudioObjectListenerToken* outToken) {
	*outToken = listeners_.add(object, address, std::move(listener));
	return kAudioHardwareNoError;
}

OSStatus ScriptedAudioBackend::removePropertyListener(AudioObjectListenerToken token) {
	return listeners_.remove(token) ? kAudioHardwareNoError : kAudioHardwareIllegalOperationError;
}
