#pragma once
// A device for the scripted audio back end, with the fields most tests set.

#include <cstdint>
#include <string>

#include "ScriptedAudioBackend.h"

namespace kelvory_test {

inline ScriptedAudioDevice scriptedDevice(AudioObjectID id, const std::string& name, std::uint32_t in,
                                          std::uint32_t out) {
	ScriptedAudioDevice d;
	d.id = id;
	d.name = name;
	d.inputChannels = in;
	d.outputChannels = out;
	return d;
}

} // namespace kelvory_test
