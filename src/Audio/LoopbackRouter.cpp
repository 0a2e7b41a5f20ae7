#include "LoopbackRouter.h"

#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "ProgramLog.h"
#include "SerialQueue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

const char* const kVolumeListenerQueueLabel = "com.Mossfen.volumeListenerQueue";

const AudioObjectPropertyAddress kOutputVolume{kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput,
                                               kAudioObjectPropertyElementMaster};
const AudioObjectPropertyAddress kDeviceIsAlive{kAudioDevicePropertyDeviceIsAlive, kAudioObjectPropertyScopeGlobal,
                                                kAudioObjectPropertyElementMaster};

std::string lowerCase(std::string text) {
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

// Set up quietly, unlike the lookups, which warn about a device that is not there.
AudioDevice quietOutput(unsigned long id) {
	AudioDevice device;
	device.setup(id, false);
	return device;
}

// PulseAudio keeps a default that is written as the user's own choice, even when it names the
// device that is the default already; so a write that changes nothing is not made.
void setDefaultDeviceIfChanged(unsigned long id, bool isInput) {
	if (id == LoopbackRouter::kNoDevice || AudioDeviceManager::getDefaultDeviceId(isInput) == id) {
		return;
	}
	AudioDeviceManager::setDefaultDevice(id, isInput);
}

bool hasReadableOutputVolume(unsigned long id) {
	const auto object = static_cast<AudioObjectID>(id);
	if (!AudioObjectHasProperty(object, &kOutputVolume)) {
		return false;
	}
	float volume = 0;
	std::uint32_t size = sizeof volume;
	return AudioObjectGetPropertyData(object, &kOutputVolume, 0, nullptr, &size, &volume) == kAudioHardwareNoError;
}

} // namespace

LoopbackRouter::LoopbackRouter(AudioRoutingTarget& app) : app(app) {}

LoopbackRouter::~LoopbackRouter() {
	unwatchInputDevice();
	removeAudioOutputVolumeListeners();
}

bool LoopbackRouter::loadDevices() {
	active = AudioDeviceManager::isAvailable();
	if (!active) {
		return false;
	}
	inputDeviceID = AudioDeviceManager::getDefaultDeviceId(true);
	initInputDeviceID = inputDeviceID;
	outputDeviceID = AudioDeviceManager::getDefaultDeviceId(false);
	initOutputDeviceID = outputDeviceID;

	outputDeviceList = AudioDeviceManager::getAudioDevices(false);
	removeSoundFlowerFromList(outputDeviceList);
	loadInputDeviceList();
	return true;
}

void LoopbackRouter::loadInputDeviceList() {
	inputDeviceList = AudioDeviceManager::getAudioDevices(true);
	// Of the loopback inputs only the two-channel one stays.
	static const char* const wideLoopbacks[] = {"Soundflower (64ch", "Soundflower (16ch",  "Soundflower (4ch",
	                                            "Soundflower (8ch",  "Soundflower (128ch", "Soundflower (256ch",
	                                            "Soundflower (512ch"};
	inputDeviceList.erase(std::remove_if(inputDeviceList.begin(), inputDeviceList.end(),
	                                     [](const AudioDevice& d) {
		                                     const std::string name = d.getName();
		                                     return std::any_of(std::begin(wideLoopbacks), std::end(wideLoopbacks),
		                                                        [&](const char* wide) {
			                                                        return name.find(wide) != std::string::npos;
		                                                        });
	                                     }),
	                      inputDeviceList.end());
}

bool LoopbackRouter::isLoopbackName(const std::string& name) {
	return lowerCase(name).find("soundflower") != std::string::npos;
}

bool LoopbackRouter::isDeviceSoundFlower(unsigned long id, bool isInput) {
	return isLoopbackName(AudioDeviceManager::getAudioDevice(id, isInput).getName());
}

void LoopbackRouter::removeSoundFlowerFromList(std::vector<AudioDevice>& list) {
	list.erase(
	        std::remove_if(list.begin(), list.end(),
	                       [](const AudioDevice& d) { return d.getName().find("Soundflower") != std::string::npos; }),
	        list.end());
}

unsigned long LoopbackRouter::loopbackTwin(unsigned long inputId) {
	const unsigned long monitored = AudioDeviceManager::getMonitoredDeviceId(inputId);
	if (monitored != kNoDevice) {
		return monitored;
	}
	const std::string name = AudioDeviceManager::getAudioDevice(inputId, true).getName();
	if (name.empty()) {
		return kNoDevice;
	}
	return AudioDeviceManager::getAudioDevice(name, false).id;
}

void LoopbackRouter::changeInputDevice(unsigned long id) {
	if (!active) {
		return;
	}
	ProgramLog(ProgramLog::To::System) << ProgramLog::format(
	        "Menu :: input ID = %i with name %s", int(id),
	        AudioDeviceManager::getAudioDevice(id, true).getName().c_str());
	inputDeviceID = id == 0 ? AudioDeviceManager::getDefaultDeviceId(true) : id;
	watchInputDevice(inputDeviceID);
	setDefaultDeviceIfChanged(inputDeviceID, true);

	const float volume = AudioDeviceManager::getDeviceVolume(inputDeviceID, true);
	if (onInputVolumeShown) {
		onInputVolumeShown(volume);
	}
	AudioDeviceManager::setDeviceVolumeMaster(inputDeviceID, true, volume);
	AudioDeviceManager::setDeviceVolumeChannels(inputDeviceID, true, volume);

	app.onAudioReRouteOutputDeviceClose();
	app.onAudioInputDeviceSelected(inputDeviceID);

	if (isDeviceSoundFlower(inputDeviceID, true)) {
		const unsigned long twin = loopbackTwin(inputDeviceID);
		removeAudioOutputVolumeListeners();
		if (twin != kNoDevice) {
			setDefaultDeviceIfChanged(twin, false);
			twinMadeSystemOutput = true;
			AudioDeviceManager::setDeviceVolumeChannels(twin, false, 1.0f);
		}
		changeOutputDevice(outputDeviceID);
		if (twin != kNoDevice) {
			addAudioOutputVolumeListeners(twin);
		}
		app.onAudioInputDeviceSelected(inputDeviceID);
	} else {
		initInputDeviceID = inputDeviceID;
		returnToPlainOutput(initOutputDeviceID);
	}
}

void LoopbackRouter::returnToPlainOutput(unsigned long output) {
	removeAudioOutputVolumeListeners();
	app.onAudioReRouteOutputDeviceClose();
	// PulseAudio keeps the twin as the default it was told, even while it shows another sink after
	// the twin went away, and makes the twin the default again when it comes back: so the output is
	// written even when it is the default shown already.
	if (std::exchange(twinMadeSystemOutput, false) && output != kNoDevice) {
		AudioDeviceManager::setDefaultDevice(output, false);
	}
	changeOutputDevice(output);
}

void LoopbackRouter::changeOutputDevice(unsigned long id) {
	if (!active) {
		return;
	}
	const unsigned long chosen = id == 0 ? AudioDeviceManager::getDefaultDeviceId(false) : id;
	const bool inLoop = inputDeviceID != kNoDevice && isDeviceSoundFlower(inputDeviceID, true);
	if (inLoop) {
		const double rate = AudioDeviceManager::getDeviceSampleRate(chosen, false);
		ProgramLog(ProgramLog::To::System) << ProgramLog::format("Trying to set the sample rate to %f", rate);
		const unsigned long twin = loopbackTwin(inputDeviceID);
		for (AudioDevice device : {AudioDeviceManager::getAudioDevice(inputDeviceID, true),
		                           AudioDeviceManager::getAudioDevice(twin, false)}) {
			if (rate > 0 && device.id != kNoDevice && std::fabs(device.getSampleRate() - rate) >= 0.5) {
				device.setSampleRate(rate);
			}
		}
		AudioDeviceManager::setMute(chosen, false, false);
	}

	outputDeviceID = chosen;
	app.onAudioOutputDeviceSelected(outputDeviceID);

	const bool outLoop = isDeviceSoundFlower(outputDeviceID, false);
	if (!outLoop) {
		initOutputDeviceID = outputDeviceID;
	}
	if (!inLoop) {
		setDefaultDeviceIfChanged(outputDeviceID, false);
		app.onAudioReRouteOutputDeviceClose();
	} else if (!outLoop) {
		// The system output stays the loopback twin; the captured sound goes on to the chosen device.
		app.onAudioReRouteOutputDeviceSelected(outputDeviceID);
	} else {
		app.onAudioReRouteOutputDeviceClose();
	}
}

void LoopbackRouter::setInputVolume(float volume) {
	if (!active || inputDeviceID == kNoDevice) {
		return;
	}
	ProgramLog(ProgramLog::To::System) << ProgramLog::format("Setting the input volume to %f", volume);
	AudioDeviceManager::setDeviceVolumeMaster(inputDeviceID, true, volume);
	AudioDeviceManager::setDeviceVolumeChannels(inputDeviceID, true, volume);
	app.onAudioInputVolumeChanged();
}

bool LoopbackRouter::checkInputDevice() {
	const unsigned long gone = vanishedInput.exchange(kNoDevice);
	if (!active || gone == kNoDevice || gone != inputDeviceID) {
		return false;
	}
	ProgramLog() << "LoopbackRouter :: checkInputDevice : the input device " << inputDeviceName
	             << " went away: live input and its pass-through are off until an input is chosen";
	unwatchInputDevice();
	// The pass-through first: it is what plays the moved capture back into the room.
	app.onAudioReRouteOutputDeviceClose();
	app.onAudioInputDeviceClose();
	removeAudioOutputVolumeListeners();
	const bool wasLoopback = isLoopbackName(inputDeviceName);
	inputDeviceID = kNoDevice;
	inputDeviceName.clear();
	if (wasLoopback) {
		// The twin must not stay the system output: other players would play into it, unheard.
		if (quietOutput(initOutputDeviceID).getNumOutputChannels() > 0) {
			returnToPlainOutput(initOutputDeviceID);
		} else {
			// The chosen output went away too. The one the server fell back on is written, for the
			// server would make the returning twin the system output again; it is not a choice of
			// the user's, so the chosen output stays the one restored at exit. Another loopback
			// device, or none, is not written.
			const unsigned long fallback = AudioDeviceManager::getDefaultDeviceId(false);
			const std::string name = quietOutput(fallback).getName();
			if (!name.empty() && !isLoopbackName(name) && AudioDeviceManager::setDefaultDevice(fallback, false)) {
				twinMadeSystemOutput = false;
			}
		}
	}
	loadInputDeviceList();
	return true;
}

void LoopbackRouter::watchInputDevice(unsigned long id) {
	unwatchInputDevice();
	vanishedInput = kNoDevice;
	if (id == kNoDevice) {
		return;
	}
	AudioDevice device;
	device.setup(id, true); // quiet, unlike the lookups
	inputDeviceName = device.getName();
	// Only a flag here: this runs on the back end's listener thread.
	const OSStatus status = AudioObjectAddPropertyListener(
	        static_cast<AudioObjectID>(id), &kDeviceIsAlive,
	        [this, id](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) { vanishedInput = id; },
	        &inputWatchToken);
	inputWatched = status == kAudioHardwareNoError;
}

void LoopbackRouter::unwatchInputDevice() {
	if (inputWatched) {
		AudioObjectRemovePropertyListener(inputWatchToken);
	}
	inputWatched = false;
	inputWatchToken = 0;
}

void LoopbackRouter::addAudioOutputVolumeListeners(unsigned long id) {
	if (volumeListenerQueue) {
		return;
	}
	volumeListenerQueue = std::make_unique<SerialQueue>(kVolumeListenerQueueLabel);
	listenedDevice = id;
	if (!hasReadableOutputVolume(id)) {
		return;
	}
	SerialQueue* queue = volumeListenerQueue.get();
	const OSStatus status = AudioObjectAddPropertyListener(
	        static_cast<AudioObjectID>(id), &kOutputVolume,
	        [this, queue](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) {
		        queue->push([this] { outputVolumeChanged(); });
	        },
	        &volumeListenerToken);
	if (status != kAudioHardwareNoError) {
		ProgramLog(ProgramLog::To::System)
		        << ProgramLog::format("Error %ld returned from AudioObjectAddPropertyListenerBlock", long(status));
		return;
	}
	volumeListenerAdded = true;
}

void LoopbackRouter::removeAudioOutputVolumeListeners() {
	if (!volumeListenerQueue) {
		return;
	}
	// By its token: the listener goes from the device it was added to, whatever the default is now.
	if (volumeListenerAdded) {
		const OSStatus status = AudioObjectRemovePropertyListener(volumeListenerToken);
		if (status == kAudioHardwareNoError) {
			ProgramLog(ProgramLog::To::System) << "Successfully removed the listener block";
		} else {
			ProgramLog(ProgramLog::To::System) << ProgramLog::format(
			        "Error %ld returned from AudioObjectRemovePropertyListenerBlock", long(status));
		}
	}
	// The listener no longer runs; drop what it queued and wait for a change being handled.
	volumeListenerQueue->stop();
	volumeListenerQueue.reset();
	volumeListenerAdded = false;
	volumeListenerToken = 0;
	listenedDevice = kNoDevice;
}

void LoopbackRouter::outputVolumeChanged() {
	ProgramLog(ProgramLog::To::System) << "volume has been changed ";
	app.onAudioOutputVolumeChanged();
}

void LoopbackRouter::setToInitAudioDevices() {
	if (!active) {
		return;
	}
	setDefaultDeviceIfChanged(initInputDeviceID, true);
	setDefaultDeviceIfChanged(initOutputDeviceID, false);
}
