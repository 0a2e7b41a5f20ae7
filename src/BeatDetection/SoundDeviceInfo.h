#pragma once
#include <string>

// One entry of the audio library's device list; deviceID is what ofSoundStream::setDeviceID takes.
struct SoundDeviceInfo {
	std::string name;
	unsigned int outputChannels = 0;
	unsigned int inputChannels = 0;
	int deviceID = -1;
	bool isDefaultInput = false;
	bool isDefaultOutput = false;
};
