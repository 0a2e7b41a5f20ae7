// The routing against a private PulseAudio server with the real live detector: the loopback input's
// twin, the default sink following the routing and coming back, no stream on a device whose name
// contains "-1", names with markup and percent signs taken literally, a vanished loopback input
// not followed to the source the server moves the capture to, the system output back on the last
// real output when the loopback sink goes and comes back (and restored at exit when it went too),
// and devices or the whole server going away under a running routing.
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// How many capture streams clients have open (a module's own, with client "-", do not count).
int captureStreams() {
	std::istringstream lines(capture("pactl list short source-outputs"));
	std::string line;
	int count = 0;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		std::string index, source, client;
		fields >> index >> source >> client;
		count += !client.empty() && client != "-";
	}
	return count;
}

// The number of the module whose arguments contain `text`, "" when none does.
std::string moduleWith(const std::string& text) {
	std::istringstream lines(capture("pactl list short modules"));
	std::string line;
	while (std::getline(lines, line)) {
		if (line.find(text) != std::string::npos) {
			return line.substr(0, line.find_first_of(" \t"));
		}
	}
	return "";
}

struct Level {
	float peak = -1; // -1: no recording
	float rms = -1;
};

// The loudest sample and the RMS level of a second of a source, mono.
Level levelOfASecond(const std::string& source) {
	std::vector<float> samples(44100);
	const std::string command =
	        "parec -d " + source +
	        " --format=float32le --channels=1 --rate=44100 --latency-msec=20 2>/dev/null | head -c " +
	        std::to_string(samples.size() * sizeof(float));
	size_t got = 0;
	if (FILE* pipe = ::popen(command.c_str(), "r")) {
		got = std::fread(samples.data(), sizeof(float), samples.size(), pipe);
		::pclose(pipe);
	}
	if (got < samples.size()) {
		return {};
	}
	Level level{0, 0};
	double squares = 0;
	for (float v : samples) {
		level.peak = std::max(level.peak, std::abs(v));
		squares += double(v) * v;
	}
	level.rms = float(std::sqrt(squares / double(samples.size())));
	return level;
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

// The loopback sink unloaded under the routing: the server moves the capture to the microphone, which
// hears the room; the program must not pass the room on to the speakers.
TEST_F(PulseRouting, AVanishedLoopbackInputStopsThePassThroughInsteadOfFollowingTheServer) {
	// A room with a tone in it, and a microphone hearing it: the source the server moves captures to.
	ASSERT_TRUE(server->addNullSink("room", "Room"));
	ASSERT_EQ(server->run({"pactl", "load-module", "module-remap-source", "source_name=mic", "master=room.monitor",
	                       "source_properties=device.description=Microphone"}),
	          0);
	ASSERT_EQ(server->run({"pactl", "load-module", "module-sine", "sink=room", "frequency=440"}), 0);

	const unsigned long loopIn = deviceNamed("Monitor of Soundflower (2ch)", true);
	router->changeInputDevice(loopIn);
	ASSERT_TRUE(eventually([] { return streamsOn("speakers") == 1 && captureStreams() == 1; }));
	// The measure hears the pass-through: a tone into the loopback sink reaches the speakers.
	ASSERT_EQ(server->run({"pactl", "load-module", "module-sine", "sink=soundflower", "frequency=660"}), 0);
	EXPECT_TRUE(eventually([] { return levelOfASecond("speakers.monitor").peak > 0.01f; }));
	ASSERT_EQ(server->run({"pactl", "unload-module", moduleWith("sink=soundflower")}), 0);

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	ASSERT_EQ(server->run({"pactl", "unload-module", moduleWith("sink_name=soundflower")}), 0);
	// Frame by frame, as the program's update does, until the server has no stream of ours left.
	const bool stopped = eventually([&] {
		router->checkInputDevice();
		return captureStreams() == 0 && streamsOn("speakers") == 0;
	});
	const float peak = levelOfASecond("speakers.monitor").peak;
	for (int frame = 0; frame < 10; ++frame) {
		router->checkInputDevice();
	}
	const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

	EXPECT_TRUE(stopped) << "capture streams " << captureStreams() << ", on the speakers " << streamsOn("speakers");
	EXPECT_EQ(peak, 0.0f) << "the speakers hear the program";
	const std::string why = "LoopbackRouter :: checkInputDevice : the input device Monitor of Soundflower (2ch) "
	                        "went away: live input and its pass-through are off until an input is chosen\n";
	EXPECT_THAT(log, HasSubstr(why));
	EXPECT_EQ(log.find("went away"), log.rfind("went away")) << log;
	// No choice is left to show; the one to restore at exit is the last real input, as before.
	EXPECT_EQ(router->inputDeviceID, LoopbackRouter::kNoDevice);
	for (const AudioDevice& d : router->inputDeviceList) {
		EXPECT_NE(d.id, loopIn);
	}
	EXPECT_EQ(router->initInputDeviceID.load(), deviceNamed("Monitor of Speakers", true));
	EXPECT_EQ(router->initOutputDeviceID.load(), deviceNamed("Speakers", false));

	// The user chooses again.
	router->changeInputDevice(deviceNamed("Microphone", true));
	EXPECT_TRUE(eventually([] { return captureStreams() == 1; }));
	EXPECT_EQ(router->inputDeviceID, deviceNamed("Microphone", true));

	router->changeInputDevice(deviceNamed("Monitor of Speakers", true));
	server->run({"pactl", "unload-module", moduleWith("sink=room")});
	server->run({"pactl", "unload-module", moduleWith("source_name=mic")});
	server->run({"pactl", "unload-module", moduleWith("sink_name=room")});
	ASSERT_TRUE(server->addNullSink("soundflower", "Soundflower (2ch)"));
}

// Frame by frame, as the program's update does, until the router has handled its vanished input.
bool handleVanishedInput(LoopbackRouter& router) {
	bool handled = false;
	return eventually([&] { return handled = handled || router.checkInputDevice(); });
}

// The server makes a returning sink the default output again when it was the default last set; with
// the loopback input gone nobody captures it, and every player on the default output goes unheard.
TEST_F(PulseRouting, AReturningLoopbackSinkLeavesOtherPlayersOnTheLastRealOutput) {
	router->changeInputDevice(deviceNamed("Monitor of Soundflower (2ch)", true));
	ASSERT_EQ(defaultSink(), "soundflower");
	// Another player on the system output, started while the routing passes it on.
	ASSERT_EQ(server->run({"pactl", "load-module", "module-sine", "frequency=440"}), 0);
	ASSERT_TRUE(eventually([] { return streamsOn("soundflower") == 1 && streamsOn("speakers") == 1; }));

	testing::internal::CaptureStdout();
	ASSERT_EQ(server->run({"pactl", "unload-module", moduleWith("sink_name=soundflower")}), 0);
	const bool handled = handleVanishedInput(*router);
	const std::string log = testing::internal::GetCapturedStdout();
	ASSERT_TRUE(handled);
	EXPECT_EQ(defaultSink(), "speakers");
	EXPECT_EQ(log.find("went away"), log.rfind("went away")) << log;
	EXPECT_FALSE(router->hasVolumeListener());

	ASSERT_TRUE(server->addNullSink("soundflower", "Soundflower (2ch)"));
	EXPECT_EQ(defaultSink(), "speakers") << "the returning loopback sink is the system output again";
	// A new player on the default output, and the one that played on: both on the speakers.
	ASSERT_EQ(server->run({"pactl", "load-module", "module-sine", "frequency=660"}), 0);
	EXPECT_EQ(streamsOn("soundflower"), 0);
	// The pass-through closed with the loopback input, in the background.
	EXPECT_TRUE(eventually([] { return streamsOn("speakers") == 2; })) << streamsOn("speakers");
	const Level heard = levelOfASecond("speakers.monitor");
	std::printf("speakers.monitor after the loopback sink returned: peak %.3f, RMS %.3f\n", heard.peak, heard.rms);
	EXPECT_GT(heard.rms, 0.01f) << "the speakers hear nothing";

	server->run({"pactl", "unload-module", moduleWith("frequency=660")});
	server->run({"pactl", "unload-module", moduleWith("frequency=440")});
}

// The last real output goes with the loopback sink: the server has chosen another output, which is
// written as the default so that the returning loopback sink does not take over; but the user chose
// the lost output, and it is what the exit restores once it is back.
TEST_F(PulseRouting, TheLastRealOutputGoneTooIsStillRestoredAtExit) {
	router->changeInputDevice(deviceNamed("Monitor of Soundflower (2ch)", true));
	const unsigned long hdmi = deviceNamed("HDMI-1", false);
	router->changeOutputDevice(hdmi);
	ASSERT_TRUE(eventually([] { return streamsOn("hdmi") == 1; }));

	testing::internal::CaptureStdout();
	ASSERT_EQ(server->run({"pactl", "unload-module", moduleWith("sink_name=hdmi")}), 0);
	ASSERT_EQ(server->run({"pactl", "unload-module", moduleWith("sink_name=soundflower")}), 0);
	const bool handled = handleVanishedInput(*router);
	const std::string log = testing::internal::GetCapturedStdout();
	ASSERT_TRUE(handled);

	const std::string fallback = defaultSink();
	EXPECT_TRUE(fallback == "speakers" || fallback == "odd") << fallback;
	EXPECT_EQ(log.find("went away"), log.rfind("went away")) << "one line, about the input only: " << log;
	EXPECT_EQ(router->outputDeviceID, hdmi);
	EXPECT_EQ(router->getCurrentOutputDeviceId(), hdmi);

	ASSERT_TRUE(server->addNullSink("soundflower", "Soundflower (2ch)"));
	EXPECT_EQ(defaultSink(), fallback) << "the returning loopback sink is the system output again";
	ASSERT_TRUE(server->addNullSink("hdmi", "HDMI-1"));
	router->setToInitAudioDevices();
	EXPECT_EQ(defaultSink(), "hdmi");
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
