#pragma once
// The application's audio-routing handlers: they open the live detector's input and pass-through
// streams on the devices the settings window chooses, and set its gains so that the analysed level
// does not depend on the system volume while the loopback device is the system output.
#include "AudioRoutingTarget.h"
#include "LiveDetectorControl.h"

#include <atomic>

class LoopbackRouter;

class AudioRoutingHandlers : public AudioRoutingTarget {
public:
	explicit AudioRoutingHandlers(LiveDetectorControl& detector);

	// The router whose real output the compensation reads; null until there is one.
	void setRouter(const LoopbackRouter* router) { this->router = router; }

	void onAudioInputDeviceSelected(unsigned long id) override;
	void onAudioInputVolumeChanged() override;
	void onAudioOutputDeviceSelected(unsigned long id) override;
	void onAudioReRouteOutputDeviceSelected(unsigned long id) override;
	void onAudioReRouteOutputDeviceClose() override;
	void onAudioInputDeviceClose() override;
	void onAudioOutputVolumeChanged() override;

	// Gains from the volume of device `id` (the loopback output) and the real output's volumes.
	void compensateBeatDetectionForVolume(unsigned long id, bool isInput);

	// The FFT input gain for a loopback volume v: 2 at 1, 42 at 0.5, 122 at 0.25.
	static float fftGainForVolume(float v);
	// The pass-through gain for the real output's n volume controls summing to s.
	static float outputGainForVolumes(int n, float s);

private:
	LiveDetectorControl& detector;
	// Read on the volume listener's queue too.
	std::atomic<const LoopbackRouter*> router{nullptr};
};
