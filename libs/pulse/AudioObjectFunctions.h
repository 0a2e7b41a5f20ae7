#pragma once
// The property calls of the system's audio hardware, forwarded to the installed back end.
// Until a back end is installed, the first call connects to PulseAudio.
#include "AudioObjectBackend.h"

#include <cstdint>
#include <memory>

// Installs the back end every later call uses; nullptr returns to the PulseAudio default.
void AudioObjectSetBackend(std::shared_ptr<AudioObjectBackend> backend);
std::shared_ptr<AudioObjectBackend> AudioObjectGetBackend();

bool AudioObjectHasProperty(AudioObjectID object, const AudioObjectPropertyAddress* address);
OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                        std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* outSize);
OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* ioSize,
                                    void* data);
OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t size,
                                    const void* data);
OSStatus AudioObjectAddPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                        AudioObjectPropertyListener listener, AudioObjectListenerToken* outToken);
OSStatus AudioObjectRemovePropertyListener(AudioObjectListenerToken token);
