#pragma once
// One audio device seen in one direction: its name, channel counts, volume, mute and rate,
// read from and written to the system's audio hardware. A plain value; failures answer 0, false
// or an empty name.
#include <string>

class AudioDevice {
public:
	int outputChannels = -1; // -1 until probed, then cached
	int inputChannels = -1;
	unsigned int id = 0xFFFFFFFF; // 0xFFFFFFFF is no device
	bool isInput = false;         // selects the input or output property scope

	void setup(unsigned long id, bool isInput);

	int getNumOutputChannels();
	int getNumInputChannels();
	int getNumChannels();

	std::string getName() const;

	bool setVolumeMaster(float volume);
	bool setVolumeChannels(float volume);
	float getVolume() const;
	bool hasVolumeMaster() const;
	float getVolumeMaster() const;
	bool channelHasVolume(int index);
	float getVolumeChannelForChannel(int index);

	bool setMute(bool mute);

	double getSampleRate() const;
	bool setSampleRate(double rate);

private:
	unsigned int scope() const;
	int probeChannels(unsigned int scope) const;
	// The preferred stereo pair's channel numbers (at most 64); false when it cannot be read.
	bool readStereoPair(unsigned int* channels, int* count) const;
	bool readVolume(unsigned int element, float* volume) const;
};
