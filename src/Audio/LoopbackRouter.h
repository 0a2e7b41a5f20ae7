#pragma once
// The device side of the audio-settings window: the chosen input and output, the system's default
// devices, the loopback routing and the output-volume listener. Choosing the loopback input makes
// its output twin the system output and passes the captured sound on to the real output chosen;
// choosing a real input returns to the plain state with the last real output. Main thread only,
// except getCurrentOutputDeviceId, which the volume listener's queue reads too.
#include "AudioDevice.h"
#include "AudioObjectBackend.h"
#include "AudioRoutingTarget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class SerialQueue;

class LoopbackRouter {
public:
	static constexpr unsigned long kNoDevice = 0xFFFFFFFF;

	explicit LoopbackRouter(AudioRoutingTarget& app);
	// Removes the volume listener; the system devices are restored only by setToInitAudioDevices.
	~LoopbackRouter();
	LoopbackRouter(const LoopbackRouter&) = delete;
	LoopbackRouter& operator=(const LoopbackRouter&) = delete;

	// Takes the system defaults as the chosen devices and the ones to restore, and reads the device
	// lists of the menus. False without a sound server: the routing then stays off.
	[[nodiscard]] bool loadDevices();
	bool isActive() const { return active; }

	void changeInputDevice(unsigned long id);
	void changeOutputDevice(unsigned long id);
	// Sets the chosen input's volume (0 to 1).
	void setInputVolume(float volume);

	void addAudioOutputVolumeListeners(unsigned long id);
	void removeAudioOutputVolumeListeners();
	bool hasVolumeListener() const { return volumeListenerQueue != nullptr; }
	// The device the listener watches, kNoDevice without one.
	unsigned long listenedDeviceId() const { return hasVolumeListener() ? listenedDevice : kNoDevice; }

	// Makes the inputs and outputs to restore the system defaults again.
	void setToInitAudioDevices();

	// The real output of the routing; any thread.
	unsigned long getCurrentOutputDeviceId() const { return initOutputDeviceID.load(); }

	static bool isDeviceSoundFlower(unsigned long id, bool isInput);
	static void removeSoundFlowerFromList(std::vector<AudioDevice>& list);
	// The output side of a loopback input: the output device it captures, else the first output
	// whose name contains the input's name.
	static unsigned long loopbackTwin(unsigned long inputId);

	// Shows the chosen input's volume (the settings window's slider); never calls back.
	std::function<void(float)> onInputVolumeShown;

	unsigned long inputDeviceID = kNoDevice;
	unsigned long outputDeviceID = kNoDevice;
	std::atomic<unsigned long> initInputDeviceID{kNoDevice};
	std::atomic<unsigned long> initOutputDeviceID{kNoDevice};
	std::vector<AudioDevice> inputDeviceList;
	std::vector<AudioDevice> outputDeviceList;

private:
	void outputVolumeChanged();

	AudioRoutingTarget& app;
	bool active = false;
	std::unique_ptr<SerialQueue> volumeListenerQueue;
	AudioObjectListenerToken volumeListenerToken = 0;
	bool volumeListenerAdded = false;
	unsigned long listenedDevice = kNoDevice;
};
