#pragma once
// Receives input blocks from a sound stream, on the stream's audio thread.

class ofBaseSoundInput {
public:
	virtual ~ofBaseSoundInput() = default;

	virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID, long unsigned long tickCount) {
		(void)deviceID, (void)tickCount;
		audioIn(input, bufferSize, nChannels);
	}
	virtual void audioIn(float* input, int bufferSize, int nChannels) { audioReceived(input, bufferSize, nChannels); }
	virtual void audioReceived(float* input, int bufferSize, int nChannels) {
		(void)input, (void)bufferSize, (void)nChannels;
	}
};
