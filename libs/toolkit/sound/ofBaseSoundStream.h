#pragma once
// What a sound-stream implementation offers; ofSoundStream forwards to one.
#include "ofBaseSoundInput.h"
#include "ofBaseSoundOutput.h"
#include "ofSoundDevice.h"

#include <vector>

class ofBaseSoundStream {
public:
	virtual ~ofBaseSoundStream() = default;

	virtual std::vector<ofSoundDevice> getDeviceList() const = 0;
	virtual void listDevices() const = 0;
	virtual void setDeviceID(int deviceID) = 0;
	virtual void setInDeviceID(int deviceID) = 0;
	virtual void setOutDeviceID(int deviceID) = 0;
	virtual void setInput(ofBaseSoundInput* soundInput) = 0;
	virtual void setOutput(ofBaseSoundOutput* soundOutput) = 0;
	virtual bool setup(int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers) = 0;
	virtual void start() = 0;
	virtual void stop() = 0;
	virtual void close() = 0;

	virtual long unsigned long getTickCount() const = 0;
	virtual int getNumInputChannels() const = 0;
	virtual int getNumOutputChannels() const = 0;
	virtual int getSampleRate() const = 0;
	virtual int getBufferSize() const = 0;
	// Over- and underflows since the stream was set up, counted on the audio thread.
	virtual unsigned long getXrunCount() const { return 0; }
};
