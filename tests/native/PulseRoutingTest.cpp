// The routing against a private PulseAudio server with the real live detector: the loopback input's
// twin, the default sink following the routing and coming back, no stream on a device whose name
// contains "-1", names with markup and percent signs taken literally, and devices or the whole
// server going away under a running routing.
#include "AudioDeviceManager.h"
#include "AudioRoutingHandlers.h"
#include "BeatDetection.h"
#include "BeatDetectionControl.h"
#include "LoopbackRouter.h"
#include "PulseAudioBackend.h"
#include "PulseServerTest.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

using testing::HasSubstr;

namespace {

const char* const kOddName = "<i>Odd</i> 50% %s";

// Standard output of a PulseAudio tool run against the test's server.
std::string capture(const std::string& command) {
	std::string out;
	if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
		char buffer[512];
		while (std::fgets(buffer, sizeof buffer, pipe)) {
			out += buffer;
		}
		::pclose(pipe);
	}
	return out;
}

std::string defaultSink() {
	std::string sink = capture("pactl get-default-sink");
	while (!sink.empty() && (sink.back() == '\n' || sink.back() == ' ')) {
		sink.pop_back();
	}
	return sink;
}

// The sink index of a sink name, "" when it is absent.
std::string sinkIndex(const std::string& name) {
	std::istringstream lines(capture("pactl list short sinks"));
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		std::string index, sinkName;
		fields >> index >> sinkName;
		if (sinkName == name) {
			return index;
		}
	}
	return "";
}

// How many playback streams play into a sink.
int streamsOn(const std::string& name) {
	const std::string index = sinkIndex(name);
	std::istringstream lines(capture("pactl list short sink-inputs"));
	std::string line;
	int count = 0;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		std::string input, sink;
		fields >> input >> sink;
		count += !index.empty() && sink == index;
	}
	return count;
}

template <typename Condition>
bool eventually(Condition condition) {
	return kelvory_test::waitUntil(condition);
}

unsigned long deviceNamed(const std::string& name, bool isInput) {
	for (const AudioDevice& d : AudioDeviceManager::getAudioDevices(isInput)) {
		if (d.getName() == name) {
			return d.id;
		}
	}
	return LoopbackRouter::kNoDevice;
}

class PulseRouting : public PulseServerTest {
protected:
	static void SetUpTestSuite() {
		PulseServerTest::SetUpTestSuite();
		ASSERT_TRUE(server->addNullSink("hdmi", "HDMI-1"));
		ASSERT_TRUE(server->addNullSink("odd", kOddName));
	}

	void SetUp() override {
		PulseServerTest::SetUp();
		server->run({"pactl", "set-default-sink", "speakers"});
		server->run({"pactl", "set-default-source", "speakers.monitor"});
		AudioDeviceManager::setBackend(std::make_shared<PulseAudioBackend>(server->serverString()));
		detector.setup(BeatDetection::Mode::LiveInput);
		router = std::make_unique<LoopbackRouter>(handlers);
		handlers.setRouter(router.get());
		ASSERT_TRUE(router->loadDevices());
		router->changeInputDevice(router->inputDeviceID);
	}

	void TearDown() override {
		router.reset();
		detector.destroy();
		AudioDeviceManager::setBackend(nullptr);
	}

	BeatDetection detector;
	BeatDetectionControl control{detector};
	AudioRoutingHandlers handlers{control};
	std::unique_ptr<LoopbackRouter> router;
};

TEST_F(PulseRouting, TheLoopbackMonitorsTwinIsItsSink) {
	const unsigned long monitor = deviceNamed("Monitor of Soundflower (2ch)", true);
	ASSERT_NE(monitor, LoopbackRouter::kNoDevice);
	EXPECT_EQ(AudioDeviceManager::getAudioDevice(LoopbackRouter::loopbackTwin(monitor), false).getName(),
	          "Soundflower (2ch)");
	// A name lookup finds nothing: the sink's name does not contain its monitor's.
	EXPECT_EQ(AudioDeviceManager::getAudioDevice("Monitor of Soundflower (2ch)", false).id, 0xFFFFFFFFu);
	EXPECT_TRUE(LoopbackRouter::isDeviceSoundFlower(monitor, true));
}

TEST_F(PulseRouting, TheDefaultSinkFollowsTheRoutingAndComesBack) {
	EXPECT_EQ(defaultSink(), "speakers");
	EXPECT_EQ(streamsOn("hdmi"), 0) << "closing the pass-through must not look up a name with \"-1\" in it";

	router->changeInputDevice(deviceNamed("Monitor of Soundflower (2ch)", true));
	EXPECT_EQ(defaultSink(), "soundflower");
	EXPECT_TRUE(eventually([] { return streamsOn("speakers") == 1; })) << "pass-through on the real output";
	EXPECT_TRUE(router->hasVolumeListener());

	// Turning the loopback sink down raises the analysis gain, from the listener's queue.
	server->run({"pactl", "set-sink-volume", "soundflower", "50%"});
	EXPECT_TRUE(eventually([&] { return std::abs(detector.fftInputMult.load() - 42.0f) < 0.5f; }))
	        << detector.fftInputMult.load();

	router->changeOutputDevice(deviceNamed("HDMI-1", false));
	EXPECT_EQ(defaultSink(), "soundflower");
	EXPECT_TRUE(eventually([] { return streamsOn("hdmi") == 1 && streamsOn("speakers") == 0; }));

	router->changeInputDevice(deviceNamed("Monitor of Speakers", true));
	EXPECT_EQ(defaultSink(), "hdmi") << "the last real output chosen";
	EXPECT_TRUE(eventually([] { return streamsOn("hdmi") == 0; })) << "pass-through closed";

	server->run({"pactl", "set-default-sink", "soundflower"});
	router->removeAudioOutputVolumeListeners();
	router->setToInitAudioDevices();
	EXPECT_EQ(defaultSink(), "hdmi");
	server->run({"pactl", "set-sink-volume", "soundflower", "100%"});
}

TEST_F(PulseRouting, NamesWithMarkupAndPercentSignsAreTakenLiterally) {
	testing::internal::CaptureStderr();
	router->changeInputDevice(deviceNamed(std::string("Monitor of ") + kOddName, true));
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_THAT(log, HasSubstr(std::string("with name Monitor of ") + kOddName));
	EXPECT_TRUE(detector.bInputOpen);
}

TEST_F(PulseRouting, DevicesVanishingAndTheServerDyingLeaveTheProgramRunning) {
	router->changeInputDevice(deviceNamed("Monitor of Soundflower (2ch)", true));
	const unsigned long hdmi = deviceNamed("HDMI-1", false);
	router->changeOutputDevice(hdmi);
	ASSERT_TRUE(eventually([] { return streamsOn("hdmi") == 1; }));

	// The device goes while the pass-through plays on it.
	std::istringstream modules(capture("pactl list short modules"));
	std::string line, hdmiModule;
	while (std::getline(modules, line)) {
		if (line.find("sink_name=hdmi") != std::string::npos) {
			hdmiModule = line.substr(0, line.find_first_of(" \t"));
		}
	}
	ASSERT_FALSE(hdmiModule.empty());
	ASSERT_EQ(server->run({"pactl", "unload-module", hdmiModule}), 0);
	router->changeOutputDevice(hdmi);
	router->changeInputDevice(deviceNamed("Monitor of Speakers", true));
	router->setToInitAudioDevices();
	EXPECT_NE(defaultSink(), "hdmi");

	// The whole server goes.
	router->changeInputDevice(deviceNamed("Monitor of Soundflower (2ch)", true));
	server->stop();
	router->changeOutputDevice(0);
	router->changeInputDevice(0);
	router->removeAudioOutputVolumeListeners();
	router->setToInitAudioDevices();
	detector.setOutputDevice(-1, 44100, 2);
	SUCCEED() << "still running";

	// Later suites expect the server and its sinks.
	ASSERT_TRUE(server->start());
	ASSERT_TRUE(server->addNullSink("hdmi", "HDMI-1"));
	ASSERT_TRUE(server->addNullSink("odd", kOddName));
}

} // namespace
