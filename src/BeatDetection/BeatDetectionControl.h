/*
 * Adapts a BeatDetection to LiveDetectorControl by forwarding each call. The gain setters write
 * atomics that update() and the output callback read on other threads.
 */
#pragma once
// The live detector as the audio routing sees it.
#include "BeatDetection.h"
#include "LiveDetectorControl.h"

class BeatDetectionControl : public LiveDetectorControl {
public:
	explicit BeatDetectionControl(BeatDetection& detector) : detector(detector) {}

	void setInputDevice(const std::string& name, int sampleRate) override;
	void setOutputDevice(const std::string& name, int sampleRate, int channels) override;
	void closeOutputDevice() override;
	void closeInputDevice() override;
	void setFFTInputMult(float gain) override { detector.setFFTInputMult(gain); }
	void setOutputVolumeMult(float gain) override { detector.setOutputVolumeMult(gain); }

private:
	// Held by reference, so the detector must outlive this object.
	BeatDetection& detector;
};
