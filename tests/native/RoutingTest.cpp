// The loopback routing and the application's routing handlers over a scripted audio hardware,
// with a stand-in for the live detector: which device is the system output, where the pass-through
// plays, which device the volume listener watches, and the detector's gains.
#include "ScriptedDevice.h"
#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "AudioRoutingHandlers.h"
#include "GtkRuntime.h"
#include "LiveDetectorDouble.h"
#include "LoopbackRouter.h"
#include "ScriptedAudioBackend.h"
#include "SoundMenuViewController.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

constexpr AudioObjectID kMic = 10, kSpeakers = 11, kHeadphones = 12, kLoopOut = 13, kLoopIn = 14, kLoop64 = 15,
                        kNoControls = 16;
constexpr unsigned long kNone = LoopbackRouter::kNoDevice;
const AudioObjectPropertyAddress kDefaultIn{kAudioHardwarePropertyDefaultInputDevice, kAudioObjectPropertyScopeGlobal,
                                            0};
const AudioObjectPropertyAddress kDefaultOut{kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal,
                                             0};
const AudioObjectPropertyAddress kLoopVolume{kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 0};

using kelvory_test::scriptedDevice;

struct Hardware {
	bool defaults = true;
	AudioObjectID defaultInput = kMic;
};

class Routing : public testing::Test {
protected:
	void build(const Hardware& hw = {}) {
		backend = std::make_shared<ScriptedAudioBackend>();
		auto mic = scriptedDevice(kMic, "Built-in Microphone", 2, 0);
		mic.masterVolume = 0.8f;
		auto speakers = scriptedDevice(kSpeakers, "Speakers", 0, 2);
		speakers.masterVolume = 0.5f;
		speakers.channelVolumes = {0.5f, 0.5f};
		auto headphones = scriptedDevice(kHeadphones, "Headphones", 0, 2);
		headphones.channelVolumes = {0.25f, 0.25f};
		headphones.mute = 1;
		auto loopOut = scriptedDevice(kLoopOut, "Soundflower (2ch)", 0, 2);
		loopOut.masterVolume = 1.0f;
		loopOut.channelVolumes = {0.3f, 0.3f};
		auto loopIn = scriptedDevice(kLoopIn, "Monitor of Soundflower (2ch)", 2, 0);
		loopIn.masterVolume = 1.0f;
		loopIn.monitorOf = kLoopOut;
		auto wide = scriptedDevice(kLoop64, "Soundflower (64ch)", 64, 64);
		auto bare = scriptedDevice(kNoControls, "HDMI-1", 0, 2);
		bare.preferredStereo.reset();
		for (const auto& d : {mic, speakers, headphones, loopOut, loopIn, wide, bare}) {
			backend->addDevice(d);
		}
		if (hw.defaults) {
			backend->setDefaultDevice(true, hw.defaultInput);
			backend->setDefaultDevice(false, kSpeakers);
		}
		AudioDeviceManager::setBackend(backend);
		handlers = std::make_unique<AudioRoutingHandlers>(detector);
		router = std::make_unique<LoopbackRouter>(*handlers);
		handlers->setRouter(router.get());
	}

	// What loading the settings window does.
	void start() {
		ASSERT_TRUE(router->loadDevices());
		router->changeInputDevice(router->inputDeviceID);
	}

	void TearDown() override {
		router.reset();
		AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	}

	unsigned long systemOutput() const { return backend->value<AudioObjectID>(kAudioObjectSystemObject, kDefaultOut); }
	unsigned long systemInput() const { return backend->value<AudioObjectID>(kAudioObjectSystemObject, kDefaultIn); }

	// The listener's queue sets the gains on its own thread.
	bool waitForFftGain(float expected) {
		return kelvory_test::waitUntil([&] { return std::abs(detector.fftGain.load() - expected) < 1e-3f; });
	}

	void setLoopbackVolume(float v) {
		ASSERT_EQ(AudioObjectSetPropertyData(kLoopOut, &kLoopVolume, 0, nullptr, sizeof v, &v), kAudioHardwareNoError);
	}

	std::shared_ptr<ScriptedAudioBackend> backend;
	LiveDetectorDouble detector;
	std::unique_ptr<AudioRoutingHandlers> handlers;
	std::unique_ptr<LoopbackRouter> router;
};

struct RoutingCase {
	const char* name;
	std::function<void(LoopbackRouter&)> act;
	unsigned long systemOutput;
	const char* passThrough; // "" closed
	unsigned long listened;
	float fftGain;
	float outputGain;
};

TEST_F(Routing, DeviceChoicesSetSystemOutputPassThroughListenerAndGains) {
	const RoutingCase cases[] = {
	        {"start on the default input", [](LoopbackRouter&) {}, kSpeakers, "", kNone, 3.0f, 1.0f},
	        // Speakers: master 0.5 and two channels at 0.5 -> 3 / 1.5 * 0.98.
	        {"loopback input", [](LoopbackRouter& r) { r.changeInputDevice(kLoopIn); }, kLoopOut, "Speakers", kLoopOut,
	         2.0f, 1.96f},
	        // Headphones: no master, two channels at 0.25 -> 2 / 0.5 * 0.98.
	        {"real output changed while in loopback",
	         [](LoopbackRouter& r) {
		         r.changeInputDevice(kLoopIn);
		         r.changeOutputDevice(kHeadphones);
	         },
	         kLoopOut, "Headphones", kLoopOut, 2.0f, 3.92f},
	        {"output without volume controls plays at full volume",
	         [](LoopbackRouter& r) {
		         r.changeInputDevice(kLoopIn);
		         r.changeOutputDevice(kNoControls);
	         },
	         kLoopOut, "HDMI-1", kLoopOut, 2.0f, 0.98f},
	        {"back to a real input returns to the last real output",
	         [](LoopbackRouter& r) {
		         r.changeInputDevice(kLoopIn);
		         r.changeOutputDevice(kHeadphones);
		         r.changeInputDevice(kMic);
	         },
	         kHeadphones, "", kNone, 3.0f, 1.0f},
	        {"real output without loopback", [](LoopbackRouter& r) { r.changeOutputDevice(kHeadphones); }, kHeadphones,
	         "", kNone, 3.0f, 1.0f},
	};
	for (const RoutingCase& c : cases) {
		SCOPED_TRACE(c.name);
		build();
		start();
		c.act(*router);
		EXPECT_EQ(systemOutput(), c.systemOutput);
		EXPECT_EQ(detector.openPassThrough(), c.passThrough);
		EXPECT_EQ(router->listenedDeviceId(), c.listened);
		EXPECT_NEAR(detector.fftGain.load(), c.fftGain, 1e-3f);
		EXPECT_NEAR(detector.outputGain.load(), c.outputGain, 1e-3f);
		TearDown();
	}
}

TEST_F(Routing, LoopbackDevicesInTheMenus) {
	build();
	start();
	std::vector<std::string> inputs, outputs;
	for (const auto& d : router->inputDeviceList) inputs.push_back(d.getName());
	for (const auto& d : router->outputDeviceList) outputs.push_back(d.getName());
	EXPECT_THAT(inputs, ElementsAre("Built-in Microphone", "Monitor of Soundflower (2ch)"));
	EXPECT_THAT(outputs, ElementsAre("Speakers", "Headphones", "HDMI-1"));
}

TEST_F(Routing, LoopbackPassThroughGoesToTheResolvedOutputAndUnmutesIt) {
	build();
	start();
	router->changeOutputDevice(kHeadphones);
	router->changeInputDevice(kLoopIn);
	// The twin is found from the monitored device, not by name, and the input opens on its own name.
	EXPECT_EQ(detector.openInput(), "Monitor of Soundflower (2ch)");
	EXPECT_EQ(detector.openPassThrough(), "Headphones");
	EXPECT_EQ(
	        backend->value<std::uint32_t>(kHeadphones, {kAudioDevicePropertyMute, kAudioObjectPropertyScopeOutput, 0}),
	        0u);
	EXPECT_EQ(detector.passThroughChannels, 2);
	// The twin's channels are set to full volume.
	EXPECT_FLOAT_EQ(
	        backend->value<float>(kLoopOut, {kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 1}),
	        1.0f);
	// Choosing "the default output" (id 0) passes on to the real default, never to the loopback twin.
	router->changeOutputDevice(0);
	EXPECT_EQ(detector.openPassThrough(), "");
	EXPECT_NE(detector.openPassThrough(), "Soundflower (2ch)");
}

TEST_F(Routing, TwinVolumeChangesReachTheGainsFromTheListenerQueue) {
	build();
	start();
	router->changeInputDevice(kLoopIn);
	ASSERT_TRUE(router->hasVolumeListener());
	// Silence counts as 0.001.
	const std::pair<float, float> steps[] = {{0.5f, 42.0f}, {0.25f, 122.0f}, {1.0f, 2.0f}, {0.0f, 39962.0f}};
	for (const auto& [volume, gain] : steps) {
		setLoopbackVolume(volume);
		EXPECT_TRUE(waitForFftGain(gain)) << "volume " << volume << " gave " << detector.fftGain.load();
	}
	// Removed by its token from the device it was added to, even with another default output now.
	backend->setDefaultDevice(false, kSpeakers);
	router->changeInputDevice(kMic);
	EXPECT_FALSE(router->hasVolumeListener());
	// The scripted back end calls its listeners inside the write, and the listener's queue is gone:
	// a listener still registered would have run (and failed) before this returns.
	setLoopbackVolume(0.5f);
	EXPECT_FLOAT_EQ(detector.fftGain.load(), 3.0f);
}

TEST_F(Routing, AChosenInputThatGoesAwayStopsLiveInputOnceAndExitRestoresAsBefore) {
	build();
	start();
	router->changeOutputDevice(kHeadphones);
	router->changeInputDevice(kLoopIn);
	ASSERT_EQ(detector.openPassThrough(), "Headphones");

	// Another device going away changes nothing.
	backend->removeDevice(kNoControls);
	EXPECT_FALSE(router->checkInputDevice());
	EXPECT_EQ(detector.openInput(), "Monitor of Soundflower (2ch)");

	// The back end reports it on a thread of its own.
	testing::internal::CaptureStdout();
	std::thread([this] {
		backend->removeDevice(kLoopIn);
		backend->removeDevice(kLoopOut);
	}).join();
	const bool stopped = router->checkInputDevice();
	const bool again = router->checkInputDevice();
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(stopped);
	EXPECT_FALSE(again);
	EXPECT_EQ(log, "LoopbackRouter :: checkInputDevice : the input device Monitor of Soundflower (2ch) went away: live "
	               "input and its pass-through are off until an input is chosen\n");
	EXPECT_EQ(detector.openInput(), "");
	EXPECT_EQ(detector.openPassThrough(), "");
	EXPECT_EQ(router->inputDeviceID, kNone);
	EXPECT_FALSE(router->hasVolumeListener());
	EXPECT_EQ(systemOutput(), kHeadphones) << "the last real output is the system output again";
	std::vector<std::string> inputs;
	for (const auto& d : router->inputDeviceList) inputs.push_back(d.getName());
	EXPECT_THAT(inputs, ElementsAre("Built-in Microphone"));

	// Nothing chosen: a new output or volume asks nothing of the missing input.
	router->changeOutputDevice(kSpeakers);
	router->setInputVolume(0.3f);
	EXPECT_EQ(detector.openPassThrough(), "");

	router->setToInitAudioDevices();
	EXPECT_EQ(systemInput(), kMic);
	EXPECT_EQ(systemOutput(), kSpeakers);
}

// The loopback input and the last real output chosen go together. The output the server fell back
// on is written as the system output, so that other players are heard (a returning loopback sink
// would take over again otherwise), but it is not taken as chosen: the exit restores the chosen
// output once it is back.
TEST_F(Routing, ALoopbackInputGoneWithTheChosenOutputKeepsTheChoiceForTheExit) {
	struct Case {
		const char* name;
		std::vector<AudioObjectID> gone; // with the loopback pair and the headphones
		AudioObjectID fallback;          // the server's default output afterwards; 0 leaves it stale
		std::vector<AudioObjectID> written;
	};
	const Case cases[] = {
	        {"the server falls back on the speakers", {}, kSpeakers, {kSpeakers}},
	        {"the server falls back on another loopback device", {kSpeakers, kNoControls}, kLoop64, {}},
	        {"no output is left", {kSpeakers, kNoControls, kLoop64}, 0, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		build();
		start();
		router->changeOutputDevice(kHeadphones);
		router->changeInputDevice(kLoopIn);
		for (AudioObjectID id : {kHeadphones, kLoopIn, kLoopOut}) {
			backend->removeDevice(id);
		}
		for (AudioObjectID id : c.gone) {
			backend->removeDevice(id);
		}
		if (c.fallback != 0) {
			backend->setDefaultDevice(false, c.fallback);
		}
		backend->clearWrites();
		testing::internal::CaptureStdout();
		const bool stopped = router->checkInputDevice();
		const std::string log = testing::internal::GetCapturedStdout();

		EXPECT_TRUE(stopped);
		EXPECT_EQ(log, "LoopbackRouter :: checkInputDevice : the input device Monitor of Soundflower (2ch) went "
		               "away: live input and its pass-through are off until an input is chosen\n");
		EXPECT_EQ(backend->writtenValues<AudioObjectID>(kAudioObjectSystemObject, kDefaultOut), c.written);
		EXPECT_EQ(detector.openInput(), "");
		EXPECT_EQ(detector.openPassThrough(), "");
		EXPECT_FALSE(router->hasVolumeListener());
		EXPECT_EQ(router->outputDeviceID, kHeadphones);
		EXPECT_EQ(router->getCurrentOutputDeviceId(), kHeadphones);

		backend->addDevice(scriptedDevice(kHeadphones, "Headphones", 0, 2));
		router->setToInitAudioDevices();
		EXPECT_EQ(systemOutput(), kHeadphones);
		EXPECT_EQ(systemInput(), kMic);
		TearDown();
	}
}

TEST_F(Routing, GainFormulas) {
	EXPECT_NEAR(AudioRoutingHandlers::fftGainForVolume(1.0f), 2.0f, 1e-4f);
	EXPECT_NEAR(AudioRoutingHandlers::fftGainForVolume(0.5f), 42.0f, 1e-4f);
	EXPECT_NEAR(AudioRoutingHandlers::fftGainForVolume(0.25f), 122.0f, 1e-3f);
	EXPECT_NEAR(AudioRoutingHandlers::outputGainForVolumes(3, 1.5f), 1.96f, 1e-4f);
	EXPECT_NEAR(AudioRoutingHandlers::outputGainForVolumes(2, 0.0f), 196.0f, 1e-3f);
	EXPECT_NEAR(AudioRoutingHandlers::outputGainForVolumes(0, 0.0f), 0.98f, 1e-4f);
}

TEST_F(Routing, WithoutDefaultDevicesNothingOpensAndNothingIsWritten) {
	for (const Hardware hw : {Hardware{false, kMic}, Hardware{true, 99}}) {
		SCOPED_TRACE(hw.defaults ? "default input vanished" : "no default devices");
		build(hw);
		if (hw.defaultInput == 99) {
			// A default that names a device no longer there.
			backend->setValue(kAudioObjectSystemObject, kDefaultIn, AudioObjectID(99));
		}
		testing::internal::CaptureStdout();
		start();
		handlers->onAudioReRouteOutputDeviceSelected(12345);
		const std::string log = testing::internal::GetCapturedStdout();
		EXPECT_EQ(detector.openInput(), "") << "the dummy's empty name would match every device";
		EXPECT_EQ(detector.openPassThrough(), "");
		// Only the device layer's own warning says that the device is not there.
		EXPECT_EQ(log.find("stays closed"), std::string::npos) << log;
		EXPECT_NE(log.find("Warning could not find device with id 12345"), std::string::npos) << log;
		router->setToInitAudioDevices();
		for (const auto& w : backend->writes()) {
			EXPECT_FALSE(w.object == kAudioObjectSystemObject && w.address == kDefaultOut) << "no output written";
		}
		TearDown();
	}
}

TEST_F(Routing, ExitRestoresTheLastRealDevicesAndSkipsWritesThatChangeNothing) {
	build();
	start();
	EXPECT_TRUE(backend->writtenValues<AudioObjectID>(kAudioObjectSystemObject, kDefaultOut).empty())
	        << "the default output was already the default";
	EXPECT_TRUE(backend->writtenValues<AudioObjectID>(kAudioObjectSystemObject, kDefaultIn).empty());

	router->changeOutputDevice(kHeadphones);
	router->changeInputDevice(kLoopIn);
	EXPECT_EQ(systemOutput(), kLoopOut);
	EXPECT_EQ(systemInput(), kLoopIn);
	router->removeAudioOutputVolumeListeners();
	router->setToInitAudioDevices();
	EXPECT_EQ(systemOutput(), kHeadphones);
	EXPECT_EQ(systemInput(), kMic);

	backend->clearWrites();
	router->setToInitAudioDevices();
	EXPECT_TRUE(backend->writes().empty());
}

} // namespace

namespace {

// Without a display there is no settings window, and the program runs on without one.
TEST(NativeWindowsWithoutDisplay, NoControllerIsMade) {
	const char* display = std::getenv("DISPLAY");
	const std::string saved = display ? display : "";
	unsetenv("DISPLAY");
	testing::internal::CaptureStderr();
	LiveDetectorDouble detector;
	AudioRoutingHandlers handlers(detector);
	EXPECT_EQ(SoundMenuViewController::create(KELVORY_DATA_DIR "/", handlers, {}), nullptr);
	EXPECT_FALSE(GtkRuntime::isRunning());
	GtkRuntime::pump(); // does nothing, and does not start GTK
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("no X display"), std::string::npos) << log;
	if (display) {
		setenv("DISPLAY", saved.c_str(), 1);
	}
}

} // namespace
