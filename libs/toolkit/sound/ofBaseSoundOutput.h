#pragma once
// Fills output blocks for a sound stream, on the stream's audio thread.

class ofBaseSoundOutput {
public:
	virtual ~ofBaseSoundOutput() = default;

	virtual void audioOut(float* output, int bufferSize, int nChannels, int deviceID, long unsigned long tickCount) {
		(void)deviceID, (void)tickCount;
		audioOut(output, bufferSize, nChannels);
	}
	virtual void audioOut(float* output, int bufferSize, int nChannels) {
		audioRequested(output, bufferSize, nChannels);
	}
	virtual void audioRequested(float* output, int bufferSize, int nChannels) {
		(void)output, (void)bufferSize, (void)nChannels;
	}
};
