#pragma once
// The system's audio devices: defaults, lists by direction, lookups, and by-id shortcuts to the
// device operations. All static; keeps no state of its own, so any thread may call it.
#include "AudioDevice.h"

#include <memory>
#include <string>
#include <vector>

class AudioObjectBackend;

class AudioDeviceManager {
public:
	AudioDeviceManager() = delete;

	// What every lookup returns when it finds nothing.
	static AudioDevice dummy;

	// The audio hardware the device layer talks to; nullptr returns to PulseAudio.
	static void setBackend(std::shared_ptr<AudioObjectBackend> backend);

	static unsigned long getDefaultDeviceId(bool isInput);
	static bool setDefaultDevice(unsigned long id, bool isInput);
	static AudioDevice getDefaultDevice(bool isInput);

	static std::vector<AudioDevice> getAudioDevices(bool isInput);
	static AudioDevice getAudioDevice(unsigned long id, bool isInput);
	static AudioDevice getAudioDevice(std::string name, bool isInput);

	static bool setDeviceVolumeMaster(unsigned long id, bool isInput, float volume);
	static bool setDeviceVolumeChannels(unsigned long id, bool isInput, float volume);
	static float getDeviceVolume(unsigned long id, bool isInput);
	static bool setMute(unsigned long id, bool isInput, bool mute);
	static double getDeviceSampleRate(unsigned long id, bool isInput);

	// Whether a sound server answers at all; no line is printed beyond the back end's own.
	static bool isAvailable();
	// The output device an input captures (the loopback input's output twin), 0xFFFFFFFF when the
	// input captures none.
	static unsigned long getMonitoredDeviceId(unsigned long inputId);
};
