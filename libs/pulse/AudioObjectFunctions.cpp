/*
 * Free-function entry points that check their pointer arguments and forward to one process-wide
 * back end. The back end sits in a shared_ptr guarded by a mutex; each call copies it under the
 * lock and then uses it unlocked, so a back end swapped out mid-call stays alive until that call
 * ends. The qualifier arguments are accepted but not passed on.
 */
#include "AudioObjectFunctions.h"

#include "PulseAudioBackend.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& backendMutex() {
	static std::mutex m;
	return m;
}

std::shared_ptr<AudioObjectBackend>& installedBackend() {
	static std::shared_ptr<AudioObjectBackend> backend;
	return backend;
}

} // namespace

void AudioObjectSetBackend(std::shared_ptr<AudioObjectBackend> backend) {
	std::shared_ptr<AudioObjectBackend> old;
	{
		std::lock_guard<std::mutex> lock(backendMutex());
		old = std::exchange(installedBackend(), std::move(backend));
	}
	// `old` may be the last owner: let it shut down outside the lock.
}

std::shared_ptr<AudioObjectBackend> AudioObjectGetBackend() {
	std::lock_guard<std::mutex> lock(backendMutex());
	auto& backend = installedBackend();
	// The default is created lazily under the lock, so concurrent first calls make a single
	// PulseAudioBackend, and after AudioObjectSetBackend(nullptr) the next call makes a fresh one.
	if (!backend) backend = std::make_shared<PulseAudioBackend>();
	return backend;
}

bool AudioObjectHasProperty(AudioObjectID object, const AudioObjectPropertyAddress* address) {
	return address && AudioObjectGetBackend()->hasProperty(object, *address);
}

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress* address, std::uint32_t,
                                        const void*, std::uint32_t* outSize) {
	// Null pointers are refused with kAudioHardwareIllegalOperationError before any back end is
	// created or reached.
	if (!address || !outSize) return kAudioHardwareIllegalOperationError;
	return AudioObjectGetBackend()->getPropertyDataSize(object, *address, outSize);
}

OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address, std::uint32_t,
                                    const void*, std::uint32_t* ioSize, void* data) {
	if (!address || !ioSize || !data) return kAudioHardwareIllegalOperationError;
	return AudioObjectGetBackend()->getPropertyData(object, *address, ioSize, data);
}

OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address, std::uint32_t,
                                    const void*, std::uint32_t size, const void* data) {
	// A size of zero allows null data, so a property can be set with an empty payload.
	if (!address || (size > 0 && !data)) return kAudioHardwareIllegalOperationError;
	return AudioObjectGetBackend()->setPropertyData(object, *address, size, data);
}

OSStatus AudioObjectAddPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                        AudioObjectPropertyListener listener, AudioObjectListenerToken* outToken) {
	if (!address || !listener || !outToken) return kAudioHardwareIllegalOperationError;
	return AudioObjectGetBackend()->addPropertyListener(object, *address, std::move(listener), outToken);
}

OSStatus AudioObjectRemovePropertyListener(AudioObjectListenerToken token) {
	// There is no check here; whether a token is known is left to the back end.
	return AudioObjectGetBackend()->removePropertyListener(token);
}
