#pragma once
// The application's side of the audio routing: what the settings window's device choices and the
// output-volume listener call. ofApp implements it; the routing tests put their own behind it.
class AudioRoutingTarget {
public:
	virtual ~AudioRoutingTarget() = default;

	virtual void onAudioInputDeviceSelected(unsigned long id) = 0;
	virtual void onAudioInputVolumeChanged() = 0;
	virtual void onAudioOutputDeviceSelected(unsigned long id) = 0;
	virtual void onAudioReRouteOutputDeviceSelected(unsigned long id) = 0;
	virtual void onAudioReRouteOutputDeviceClose() = 0;
	// Closes the live input: the device chosen for it went away.
	virtual void onAudioInputDeviceClose() = 0;
	// Runs on the volume listener's queue, not on the main thread.
	virtual void onAudioOutputVolumeChanged() = 0;
};
