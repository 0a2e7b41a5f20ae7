#pragma once
// What the audio routing asks of the live beat detector: its input stream, its pass-through output
// stream and its two gains. The gains may be set from the volume listener's thread.
#include <string>

class LiveDetectorControl {
public:
	virtual ~LiveDetectorControl() = default;

	// Opens the input stream on the first sound-stream device whose name contains `name`.
	virtual void setInputDevice(const std::string& name, int sampleRate) = 0;
	// Opens the pass-through output on the first device whose name contains `name`.
	virtual void setOutputDevice(const std::string& name, int sampleRate, int channels) = 0;
	// Closes the pass-through output and opens none.
	virtual void closeOutputDevice() = 0;
	// Closes the input stream and opens none.
	virtual void closeInputDevice() = 0;
	virtual void setFFTInputMult(float gain) = 0;
	virtual void setOutputVolumeMult(float gain) = 0;
};
