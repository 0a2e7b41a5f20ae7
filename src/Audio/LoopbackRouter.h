#pragma once
// The device side of the audio-settings window: the chosen input and output, the system's default
// devices, the loopback routing and the output-volume listener. Choosing the loopback input makes
// its output twin the system output and passes the captured sound on to the real output chosen;
// choosing a real input returns to the plain state with the last real output. Main thread only,
// except getCurrentOutputDeviceId, which the volume listener's queue reads too.
//
// The sound server moves a capture stream whose device went away to another device, and the audio
// library gives no way to forbid that; so the router watches the chosen input itself and
// checkInputDevice stops live input when it goes, rather than pass on whatever the server chose.
#include "AudioDevice.h"
#include "AudioObjectBackend.h"
#include "AudioRoutingTarget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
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
	// Once a frame: when the chosen input went away, closes the pass-through and the live input,
	// says so in one line, forgets the choice (no input is chosen) and reads the input list anew.
	// When that was the loopback input, the routing returns to the plain state, with the last real
	// output as the system output. When that went away too, the one the server fell back on is the
	// system output, but the last real output stays the chosen one, restored at exit.
	// True when it did; the window then shows the new list without a choice.
	bool checkInputDevice();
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

	// Whether a device name, lower-cased, contains "soundflower".
	static bool isLoopbackName(const std::string& name);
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
	// The plain routing: no listener, no pass-through, `output` the chosen and the system output.
	void returnToPlainOutput(unsigned long output);
	void loadInputDeviceList();
	void watchInputDevice(unsigned long id);
	void unwatchInputDevice();

	AudioRoutingTarget& app;
	bool active = false;
	std::unique_ptr<SerialQueue> volumeListenerQueue;
	AudioObjectListenerToken volumeListenerToken = 0;
	bool volumeListenerAdded = false;
	unsigned long listenedDevice = kNoDevice;
	// The loopback twin was made the system output, and no real output written since.
	bool twinMadeSystemOutput = false;

	// The chosen input's name, for the line that says it went away.
	std::string inputDeviceName;
	AudioObjectListenerToken inputWatchToken = 0;
	bool inputWatched = false;
	// Set by the watch on the back end's listener thread: the id of the input that went away.
	std::atomic<unsigned long> vanishedInput{kNoDevice};
};
