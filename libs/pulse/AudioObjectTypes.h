#pragma once
// Property addresses of the audio hardware, shaped like the object / selector / scope / element
// model of the macOS audio API so that the device layer reads the same on every back end.
#include <cstddef>
#include <cstdint>

using AudioObjectID = std::uint32_t;
using AudioObjectPropertySelector = std::uint32_t;
using AudioObjectPropertyScope = std::uint32_t;
using AudioObjectPropertyElement = std::uint32_t;
using OSStatus = std::int32_t;

struct AudioObjectPropertyAddress {
	AudioObjectPropertySelector mSelector;
	AudioObjectPropertyScope mScope;
	AudioObjectPropertyElement mElement;
};

inline bool operator==(const AudioObjectPropertyAddress& a, const AudioObjectPropertyAddress& b) {
	return a.mSelector == b.mSelector && a.mScope == b.mScope && a.mElement == b.mElement;
}

// Four-character code, first character in the high byte: fourCharCode("dOut").
constexpr std::uint32_t fourCharCode(const char (&c)[5]) {
	return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
	       (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

constexpr AudioObjectID kAudioObjectUnknown = 0;
constexpr AudioObjectID kAudioObjectSystemObject = 1;

constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeGlobal = fourCharCode("glob");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeInput = fourCharCode("inpt");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeOutput = fourCharCode("outp");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeWildcard = fourCharCode("****");
constexpr AudioObjectPropertyElement kAudioObjectPropertyElementMaster = 0;
constexpr AudioObjectPropertyElement kAudioObjectPropertyElementWildcard = 0xFFFFFFFFu;

constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultInputDevice = fourCharCode("dIn ");
constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultOutputDevice = fourCharCode("dOut");
constexpr AudioObjectPropertySelector kAudioHardwarePropertyDevices = fourCharCode("dev#");
constexpr AudioObjectPropertySelector kAudioDevicePropertyStreamConfiguration = fourCharCode("slay");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceName = fourCharCode("name");
constexpr AudioObjectPropertySelector kAudioDevicePropertyVolumeScalar = fourCharCode("volm");
constexpr AudioObjectPropertySelector kAudioDevicePropertyPreferredChannelsForStereo = fourCharCode("dch2");
constexpr AudioObjectPropertySelector kAudioDevicePropertyMute = fourCharCode("mute");
constexpr AudioObjectPropertySelector kAudioDevicePropertyNominalSampleRate = fourCharCode("nsrt");
// 1 while the device exists, global scope, element 0; its listeners hear of the device going away.
constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceIsAlive = fourCharCode("livn");
// Our own: on an input that captures an output device (PulseAudio's monitor source of a sink), the
// id of that output device, input scope, element 0. Absent on every other device.
constexpr AudioObjectPropertySelector kAudioDevicePropertyMonitoredDevice = fourCharCode("mon ");

constexpr OSStatus kAudioHardwareNoError = 0;
constexpr OSStatus kAudioHardwareNotRunningError = OSStatus(fourCharCode("stop"));
constexpr OSStatus kAudioHardwareUnspecifiedError = OSStatus(fourCharCode("what"));
constexpr OSStatus kAudioHardwareUnknownPropertyError = OSStatus(fourCharCode("who?"));
constexpr OSStatus kAudioHardwareBadPropertySizeError = OSStatus(fourCharCode("!siz"));
constexpr OSStatus kAudioHardwareIllegalOperationError = OSStatus(fourCharCode("nope"));
constexpr OSStatus kAudioHardwareBadObjectError = OSStatus(fourCharCode("!obj"));
constexpr OSStatus kAudioHardwareBadDeviceError = OSStatus(fourCharCode("!dev"));
constexpr OSStatus kAudioHardwareUnsupportedOperationError = OSStatus(fourCharCode("unop"));
constexpr OSStatus kAudioDeviceUnsupportedFormatError = OSStatus(fourCharCode("!dat"));

// Stream configuration ('slay'): a list of buffers; a device's channel count in one direction is
// the sum of mNumberChannels over its buffers.
struct AudioBuffer {
	std::uint32_t mNumberChannels;
	std::uint32_t mDataByteSize;
	void* mData;
};

struct AudioBufferList {
	std::uint32_t mNumberBuffers;
	AudioBuffer mBuffers[1]; // mNumberBuffers entries follow
};

// Bytes an AudioBufferList with n buffers occupies.
constexpr std::uint32_t audioBufferListSize(std::uint32_t n) {
	return std::uint32_t(offsetof(AudioBufferList, mBuffers) + n * sizeof(AudioBuffer));
}
