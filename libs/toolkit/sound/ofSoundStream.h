#pragma once
// A sound stream: opens input and/or output channels on a device and calls its targets' audioIn /
// audioOut on the audio thread, one block at a time. Forwards to an ofRtAudioSoundStream unless
// another implementation is set. Closed when destroyed.
#include "ofBaseSoundStream.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class ofSoundStream {
public:
	ofSoundStream();
	~ofSoundStream();
	ofSoundStream(const ofSoundStream&) = delete;
	ofSoundStream& operator=(const ofSoundStream&) = delete;

	void setSoundStream(std::shared_ptr<ofBaseSoundStream> soundStream);
	std::shared_ptr<ofBaseSoundStream> getSoundStream();

	// Every device of the audio library, in its order.
	std::vector<ofSoundDevice> getDeviceList() const;
	// The id of the device named exactly `text`, else of the first whose name contains it
	// (case-sensitive), else -1.
	int findDeviceID(const std::string& text) const;
	void listDevices() const;

	void setDeviceID(int deviceID);
	void setInDeviceID(int deviceID);
	void setOutDeviceID(int deviceID);
	void setInput(ofBaseSoundInput* soundInput);
	void setInput(ofBaseSoundInput& soundInput);
	void setOutput(ofBaseSoundOutput* soundOutput);
	void setOutput(ofBaseSoundOutput& soundOutput);

	[[nodiscard]] bool setup(int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers);
	// The app form: the app (anything that is both a sound input and output, such as ofBaseApp)
	// becomes both targets.
	template <typename App, typename = std::enable_if_t<std::is_base_of<ofBaseSoundInput, App>::value &&
	                                                    std::is_base_of<ofBaseSoundOutput, App>::value>>
	[[nodiscard]] bool setup(App* app, int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers) {
		setInput(app);
		setOutput(app);
		return setup(outChannels, inChannels, sampleRate, bufferSize, nBuffers);
	}

	void start();
	void stop();
	void close();

	long unsigned long getTickCount() const;
	int getNumInputChannels() const;
	int getNumOutputChannels() const;
	int getSampleRate() const;
	int getBufferSize() const;

	// Over- and underflows of the stream since it was set up.
	unsigned long getXrunCount() const;
	// Logs the over- and underflows counted since the last report, if any; for the main thread,
	// once a frame (the audio thread itself never logs).
	void reportXruns();

private:
	std::shared_ptr<ofBaseSoundStream> soundStream;
	unsigned long reportedXruns = 0;
};
