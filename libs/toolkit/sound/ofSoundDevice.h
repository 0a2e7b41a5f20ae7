#pragma once
// One entry of the audio library's device list; deviceID is what ofSoundStream::setDeviceID takes.
#include <string>
#include <vector>

struct ofSoundDevice {
	std::string name;
	int deviceID = -1;
	unsigned int inputChannels = 0;
	unsigned int outputChannels = 0;
	bool isDefaultInput = false;
	bool isDefaultOutput = false;
	std::vector<unsigned int> sampleRates;
};
