#pragma once
// The audio hardware as a set of objects with addressed properties. One implementation talks to
// PulseAudio, another is scripted in memory for tests. Every call may come from any thread.
#include "AudioObjectTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

// Called with the object and the addresses whose values changed.
using AudioObjectPropertyListener =
        std::function<void(AudioObjectID object, const std::vector<AudioObjectPropertyAddress>& changed)>;
using AudioObjectListenerToken = std::uint64_t;

class AudioObjectBackend {
public:
	virtual ~AudioObjectBackend() = default;

	virtual bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) = 0;
	virtual OSStatus getPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                                     std::uint32_t* outSize) = 0;
	// ioSize: capacity of data on entry, bytes written on return.
	virtual OSStatus getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                                 std::uint32_t* ioSize, void* data) = 0;
	virtual OSStatus setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                                 std::uint32_t size, const void* data) = 0;

	// The listener runs whenever a property matching the address changes (scope and element may be
	// wildcards). After removePropertyListener returns, the listener is not running and will not run,
	// unless the removal is made from inside the listener itself.
	virtual OSStatus addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                                     AudioObjectPropertyListener listener, AudioObjectListenerToken* outToken) = 0;
	virtual OSStatus removePropertyListener(AudioObjectListenerToken token) = 0;
};

// Whether a listener registered for `wanted` should hear about a change of `changed`.
inline bool audioObjectAddressMatches(const AudioObjectPropertyAddress& wanted,
                                      const AudioObjectPropertyAddress& changed) {
	return wanted.mSelector == changed.mSelector &&
	       (wanted.mScope == kAudioObjectPropertyScopeWildcard || wanted.mScope == changed.mScope) &&
	       (wanted.mElement == kAudioObjectPropertyElementWildcard || wanted.mElement == changed.mElement);
}
