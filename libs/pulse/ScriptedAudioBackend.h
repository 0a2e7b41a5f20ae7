#pragma once
// An in-memory audio hardware for tests: properties are byte strings a test sets up, every write
// is recorded, chosen calls can be made to fail, and listeners run on the writing thread.
#include "AudioObjectBackend.h"
#include "PropertyListenerRegistry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// A device in a few lines. Properties exist in each direction that has channels.
struct ScriptedAudioDevice {
	AudioObjectID id = 0;
	std::string name;
	std::uint32_t inputChannels = 0;
	std::uint32_t outputChannels = 0;
	std::optional<float> masterVolume; // element 0
	std::vector<float> channelVolumes; // elements 1..n
	std::optional<std::array<std::uint32_t, 2>> preferredStereo = std::array<std::uint32_t, 2>{1, 2};
	std::optional<std::uint32_t> mute; // output scope
	std::optional<double> sampleRate = 44100.0;
	std::optional<AudioObjectID> monitorOf; // an input capturing this output device
};

class ScriptedAudioBackend : public AudioObjectBackend {
public:
	struct Write {
		AudioObjectID object;
		AudioObjectPropertyAddress address;
		std::vector<std::uint8_t> bytes;
	};

	// Adds the device's properties and appends it to the system's device list.
	void addDevice(const ScriptedAudioDevice& device);
	// Unplugs a device: its properties and its place in the list go, and the listeners of its
	// 'livn' and of the system's device list hear of it.
	void removeDevice(AudioObjectID id);
	void setDefaultDevice(bool isInput, AudioObjectID id);

	void setBytes(AudioObjectID object, const AudioObjectPropertyAddress& address, std::vector<std::uint8_t> bytes);
	void setString(AudioObjectID object, const AudioObjectPropertyAddress& address, const std::string& text);
	template <typename T>
	void setValue(AudioObjectID object, const AudioObjectPropertyAddress& address, const T& value) {
		std::vector<std::uint8_t> bytes(sizeof(T));
		std::memcpy(bytes.data(), &value, sizeof(T));
		setBytes(object, address, std::move(bytes));
	}
	void removeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address);

	// The stored value; T{} when missing or of another size.
	template <typename T>
	T value(AudioObjectID object, const AudioObjectPropertyAddress& address) const {
		T out{};
		auto bytes = storedBytes(object, address);
		if (bytes && bytes->size() == sizeof(T)) std::memcpy(&out, bytes->data(), sizeof(T));
		return out;
	}

	// Later reads (or writes) of that address answer `status` without touching the value.
	void failGet(AudioObjectID object, const AudioObjectPropertyAddress& address, OSStatus status);
	void failSet(AudioObjectID object, const AudioObjectPropertyAddress& address, OSStatus status);
	void clearFailures();

	std::vector<Write> writes() const;
	void clearWrites();
	// Writes that hit one address, as values of T.
	template <typename T>
	std::vector<T> writtenValues(AudioObjectID object, const AudioObjectPropertyAddress& address) const {
		std::vector<T> out;
		for (const auto& w : writes()) {
			if (w.object == object && w.address == address && w.bytes.size() == sizeof(T)) {
				T v;
				std::memcpy(&v, w.bytes.data(), sizeof(T));
				out.push_back(v);
			}
		}
		return out;
	}

	bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) override;
	OSStatus getPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                             std::uint32_t* outSize) override;
	OSStatus getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, std::uint32_t* ioSize,
	                         void* data) override;
	OSStatus setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, std::uint32_t size,
	                         const void* data) override;
	OSStatus addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                             AudioObjectPropertyListener listener, AudioObjectListenerToken* outToken) override;
	OSStatus removePropertyListener(AudioObjectListenerToken token) override;

private:
	using Key = std::tuple<AudioObjectID, AudioObjectPropertySelector, AudioObjectPropertyScope,
	                       AudioObjectPropertyElement>;
	static Key key(AudioObjectID object, const AudioObjectPropertyAddress& a) {
		return Key{object, a.mSelector, a.mScope, a.mElement};
	}
	void storeDeviceList();
	std::optional<std::vector<std::uint8_t>> storedBytes(AudioObjectID object,
	                                                     const AudioObjectPropertyAddress& address) const;

	mutable std::mutex mutex_;
	std::map<Key, std::vector<std::uint8_t>> properties_;
	std::map<Key, OSStatus> getFailures_;
	std::map<Key, OSStatus> setFailures_;
	std::vector<AudioObjectID> devices_;
	std::vector<Write> writes_;
	PropertyListenerRegistry listeners_;
};
