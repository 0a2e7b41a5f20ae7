// The device layer beside a sound server that does not answer (held with SIGSTOP, or a socket that
// nobody serves): no request waits for it, from any thread (reads answer from what the server last
// reported, writes fail); construction and closing are bounded; and once the server answers again,
// requests and listeners work again without anyone waiting.
#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "AudioRoutingTarget.h"
#include "LoopbackRouter.h"
#include "PulseAudioBackend.h"
#include "PulseBackendTest.h"
#include "ScriptedAudioBackend.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kOut = kAudioObjectPropertyScopeOutput;
constexpr auto kGlobal = kAudioObjectPropertyScopeGlobal;
constexpr unsigned long kNoDevice = 0xFFFFFFFF;
// How long a server is held; every bound below is well under it, so a call that waits for the
// hold fails, however busy the machine.
constexpr auto kHold = 5s;
// The device layer works again this soon after the server goes on.
constexpr auto kBack = 10s;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename F>
double timed(F&& f) {
	const auto start = Clock::now();
	f();
	return secondsSince(start);
}

int count(const std::string& text, const std::string& what) {
	int n = 0;
	for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
	return n;
}

// SIGSTOP for the life of this object, SIGCONT after, also when a test stops early; and at the
// latest after twice the hold, so that a call which waits for the server fails its bound instead of
// hanging the suite.
class Held {
public:
	explicit Held(const PrivatePulseServer& server) : server_(server) {
		server_.hold(true);
		watchdog_ = std::thread([this] {
			std::unique_lock<std::mutex> lock(mutex_);
			wake_.wait_for(lock, 2 * kHold, [this] { return released_; });
			server_.hold(false);
		});
	}
	~Held() {
		{
			std::lock_guard<std::mutex> lock(mutex_);
			released_ = true;
		}
		wake_.notify_all();
		watchdog_.join();
	}
	Held(const Held&) = delete;
	Held& operator=(const Held&) = delete;

private:
	const PrivatePulseServer& server_;
	std::mutex mutex_;
	std::condition_variable wake_;
	bool released_ = false;
	std::thread watchdog_;
};

// A unix socket that takes connections and never says a word: a server that has hung before its
// first answer.
class SilentServer {
public:
	explicit SilentServer(const std::string& path) : path_(path) {
		fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un addr{};
		addr.sun_family = AF_UNIX;
		std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
		::unlink(path.c_str());
		listening_ =
		        fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0;
	}
	~SilentServer() {
		if (fd_ >= 0) ::close(fd_);
		::unlink(path_.c_str());
	}
	SilentServer(const SilentServer&) = delete;
	SilentServer& operator=(const SilentServer&) = delete;
	bool listening() const { return listening_; }

private:
	std::string path_;
	int fd_ = -1;
	bool listening_ = false;
};

// What listeners heard: (object, selector) pairs, waited for from the test's thread.
class Heard {
public:
	AudioObjectPropertyListener listener() {
		return [this](AudioObjectID object, const std::vector<AudioObjectPropertyAddress>& changed) {
			std::lock_guard<std::mutex> lock(mutex_);
			for (const auto& a : changed) ++heard_[{object, a.mSelector}];
			wake_.notify_all();
		};
	}
	bool waitFor(AudioObjectID object, AudioObjectPropertySelector selector) {
		std::unique_lock<std::mutex> lock(mutex_);
		return wake_.wait_for(lock, kBack, [&] { return heard_.count({object, selector}) > 0; });
	}
	void clear() {
		std::lock_guard<std::mutex> lock(mutex_);
		heard_.clear();
	}

private:
	std::mutex mutex_;
	std::condition_variable wake_;
	std::map<std::pair<AudioObjectID, AudioObjectPropertySelector>, int> heard_;
};

class PulseHeldServer : public PulseBackendTest {
protected:
	void setUpServer() override { ASSERT_EQ(server->run({"pactl", "set-default-sink", "speakers"}), 0); }

	static AudioObjectID idOf(const std::string& name, bool isInput) {
		for (const auto& d : AudioDeviceManager::getAudioDevices(isInput)) {
			if (d.getName() == name) return AudioObjectID(d.id);
		}
		ADD_FAILURE() << "no device " << name;
		return AudioObjectID(kNoDevice);
	}

	bool answers() const {
		AudioObjectID id = 0;
		std::uint32_t size = sizeof id;
		const AudioObjectPropertyAddress a{kAudioHardwarePropertyDefaultOutputDevice, kGlobal, 0};
		return backend->getPropertyData(kAudioObjectSystemObject, a, &size, &id) == kAudioHardwareNoError;
	}
};

TEST_F(PulseHeldServer, NoRequestWaitsForAHeldServerAndAllWorkAgainOnceItGoesOn) {
	const AudioObjectID speakers = idOf("Speakers", false);
	const AudioObjectID soundflower = idOf("Soundflower (2ch)", false);
	const AudioObjectID monitor = idOf("Monitor of Speakers", true);
	Heard heard;
	AudioObjectListenerToken tokens[4] = {};
	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kOut, 0};
	const AudioObjectPropertyAddress defaultOut{kAudioHardwarePropertyDefaultOutputDevice, kGlobal, 0};
	const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kGlobal, 0};
	const AudioObjectPropertyAddress alive{kAudioDevicePropertyDeviceIsAlive, kGlobal, 0};
	ASSERT_EQ(backend->addPropertyListener(kAudioObjectSystemObject, devices, heard.listener(), &tokens[0]),
	          kAudioHardwareNoError);
	const std::string module = PrivatePulseServer::output("pactl load-module module-null-sink " +
	                                                      PrivatePulseServer::nullSinkArguments("extra", "Extra"));
	ASSERT_FALSE(module.empty());
	// The sink is in the back end's own view of the server once the change is reported.
	ASSERT_TRUE(heard.waitFor(kAudioObjectSystemObject, kAudioHardwarePropertyDevices));
	const AudioObjectID extra = idOf("Extra", false);
	ASSERT_EQ(backend->addPropertyListener(soundflower, volume, heard.listener(), &tokens[1]), kAudioHardwareNoError);
	ASSERT_EQ(backend->addPropertyListener(kAudioObjectSystemObject, defaultOut, heard.listener(), &tokens[2]),
	          kAudioHardwareNoError);
	ASSERT_EQ(backend->addPropertyListener(extra, alive, heard.listener(), &tokens[3]), kAudioHardwareNoError);
	const auto namesNow = [] {
		std::vector<std::string> names;
		for (const auto& d : AudioDeviceManager::getAudioDevices(false)) names.push_back(d.getName());
		for (const auto& d : AudioDeviceManager::getAudioDevices(true)) names.push_back(d.getName());
		return names;
	};
	const std::vector<std::string> namesBefore = namesNow();
	const unsigned long inputBefore = AudioDeviceManager::getDefaultDeviceId(true);
	const float volumeBefore = AudioDeviceManager::getDeviceVolume(soundflower, false);

	// Every kind of request: reads, writes, device lists and default devices.
	const AudioObjectPropertyAddress mute{kAudioDevicePropertyMute, kOut, 0};
	const AudioObjectPropertyAddress rate{kAudioDevicePropertyNominalSampleRate, kGlobal, 0};
	const AudioObjectPropertyAddress name{kAudioDevicePropertyDeviceName, kGlobal, 0};
	const AudioObjectPropertyAddress defaultIn{kAudioHardwarePropertyDefaultInputDevice, kGlobal, 0};
	const auto read = [&](AudioObjectID object, const AudioObjectPropertyAddress& a) {
		std::vector<std::uint8_t> value(256);
		auto size = std::uint32_t(value.size());
		return backend->getPropertyData(object, a, &size, value.data());
	};
	const auto write = [&](AudioObjectID object, const AudioObjectPropertyAddress& a, auto value) {
		return backend->setPropertyData(object, a, sizeof value, &value);
	};
	struct Request {
		const char* what;
		std::function<OSStatus()> call;
		OSStatus whileHeld; // reads answer from what the server last reported; writes fail
	};
	const Request requests[] = {
	        {"default output", [&] { return read(kAudioObjectSystemObject, defaultOut); }, kAudioHardwareNoError},
	        {"default input", [&] { return read(kAudioObjectSystemObject, defaultIn); }, kAudioHardwareNoError},
	        {"device list", [&] { return read(kAudioObjectSystemObject, devices); }, kAudioHardwareNoError},
	        {"device list size",
	         [&] {
		         std::uint32_t size = 0;
		         return backend->getPropertyDataSize(kAudioObjectSystemObject, devices, &size);
	         },
	         kAudioHardwareNoError},
	        {"has property",
	         [&] {
		         return backend->hasProperty(soundflower, volume) ? kAudioHardwareNoError
		                                                          : kAudioHardwareUnknownPropertyError;
	         },
	         kAudioHardwareNoError},
	        {"volume", [&] { return read(soundflower, volume); }, kAudioHardwareNoError},
	        {"mute", [&] { return read(soundflower, mute); }, kAudioHardwareNoError},
	        {"rate", [&] { return read(monitor, rate); }, kAudioHardwareNoError},
	        {"name", [&] { return read(speakers, name); }, kAudioHardwareNoError},
	        {"set default output", [&] { return write(kAudioObjectSystemObject, defaultOut, soundflower); },
	         kAudioHardwareNotRunningError},
	        {"set default input", [&] { return write(kAudioObjectSystemObject, defaultIn, monitor); },
	         kAudioHardwareNotRunningError},
	        {"set volume", [&] { return write(soundflower, volume, 0.5f); }, kAudioHardwareNotRunningError},
	        {"set mute", [&] { return write(soundflower, mute, std::uint32_t(1)); }, kAudioHardwareNotRunningError},
	        {"set rate", [&] { return write(monitor, rate, 44100.0); }, kAudioHardwareNotRunningError},
	};

	CaptureStdout();
	double worst = 0;
	int made = 0;
	{
		Held held(*server);
		const auto start = Clock::now();
		// Another thread asks at the same time, as the volume listener's queue does.
		std::atomic<bool> stop{false};
		std::atomic<int> asideAsked{0}, asideWrong{0};
		double asideWorst = 0;
		std::thread aside([&] {
			while (!stop) {
				const double took = timed([&] {
					if (AudioDeviceManager::getDefaultDeviceId(true) != inputBefore) ++asideWrong;
				});
				++asideAsked;
				asideWorst = std::max(asideWorst, took);
				std::this_thread::sleep_for(1ms);
			}
		});
		for (int round = 0; round < 25; ++round) {
			for (const auto& request : requests) {
				OSStatus status = kAudioHardwareNoError;
				const double took = timed([&] { status = request.call(); });
				worst = std::max(worst, took);
				++made;
				EXPECT_LT(took, 1.0) << request.what << " waited for the held server";
				EXPECT_EQ(status, request.whileHeld) << request.what;
			}
		}
		const double all = secondsSince(start);
		EXPECT_LT(all, 2.0) << made << " requests in a row added up";
		// What the reads answer is the server as it was.
		EXPECT_EQ(namesNow(), namesBefore);
		EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), speakers);
		EXPECT_EQ(AudioDeviceManager::getDeviceVolume(soundflower, false), volumeBefore);
		// Late in the hold, still no wait.
		std::this_thread::sleep_until(start + kHold);
		EXPECT_LT(timed([&] { EXPECT_EQ(write(soundflower, mute, std::uint32_t(0)), kAudioHardwareNotRunningError); }),
		          1.0);
		stop = true;
		aside.join();
		EXPECT_LT(asideWorst, 1.0) << "a request on another thread waited for the held server";
		EXPECT_GT(asideAsked, 0);
		EXPECT_EQ(asideWrong, 0);
	}
	const auto released = Clock::now();
	EXPECT_TRUE(kelvory_test::waitUntil(
	        [&] { return write(soundflower, mute, std::uint32_t(0)) == kAudioHardwareNoError; }, kBack))
	        << "writes succeed again";
	const double back = secondsSince(released);
	const std::string said = GetCapturedStdout();
	std::fprintf(stderr, "held server: worst of %d requests %.1f ms; writes succeed %.1f ms after the hold\n", made,
	             worst * 1000, back * 1000);
	EXPECT_EQ(count(said, "PulseAudioBackend"), 0) << "a held server is not a lost one: " << said;

	// Requests and listeners work again, the device ids as before.
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), speakers) << "no write was made while held";
	EXPECT_TRUE(AudioDeviceManager::setDefaultDevice(soundflower, false));
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), soundflower);
	EXPECT_TRUE(heard.waitFor(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultOutputDevice));
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "30%"}), 0);
	EXPECT_TRUE(heard.waitFor(soundflower, kAudioDevicePropertyVolumeScalar));
	EXPECT_NEAR(AudioDeviceManager::getDeviceVolume(soundflower, false), 0.3f, 1e-3);
	ASSERT_EQ(server->run({"pactl", "unload-module", module.substr(0, module.find('\n'))}), 0);
	EXPECT_TRUE(heard.waitFor(extra, kAudioDevicePropertyDeviceIsAlive));
	for (auto token : tokens) EXPECT_EQ(backend->removePropertyListener(token), kAudioHardwareNoError);
}

TEST_F(PulseHeldServer, ConstructionBesideAHeldServerIsBoundedAndConnectsOnceItGoesOn) {
	backend.reset();
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	CaptureStdout();
	std::shared_ptr<PulseAudioBackend> late;
	double took = 0;
	{
		Held held(*server);
		took = timed([&] { late = std::make_shared<PulseAudioBackend>(); });
		// It waits a bounded time (3 s) by design; the hold lasts twice kHold.
		EXPECT_LT(took, 7.5) << "the constructor waited for the hold";
		EXPECT_FALSE(late->isConnected());
		std::uint32_t size = 0;
		const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kGlobal, 0};
		EXPECT_LT(timed([&] {
			          EXPECT_EQ(late->getPropertyDataSize(kAudioObjectSystemObject, devices, &size),
			                    kAudioHardwareNotRunningError);
		          }),
		          1.0);
	}
	const auto released = Clock::now();
	EXPECT_TRUE(kelvory_test::waitUntil([&] { return late->isConnected(); }, kBack)) << "connects once it goes on";
	const double back = secondsSince(released);
	AudioDeviceManager::setBackend(late);
	EXPECT_EQ(AudioDeviceManager::getAudioDevices(false).size(), 2u);
	const std::string said = GetCapturedStdout();
	std::fprintf(stderr, "held server: the constructor took %.2f s; connected %.1f ms after the hold\n", took,
	             back * 1000);
	EXPECT_THAT(said, testing::HasSubstr("PulseAudioBackend :: connect : no sound server (timed out), audio devices "
	                                     "are unavailable\n"));
	EXPECT_EQ(count(said, "the sound server answers again"), 1) << said;
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
}

TEST_F(PulseHeldServer, ClosingBesideAHeldServerIsBounded) {
	const AudioObjectID soundflower = idOf("Soundflower (2ch)", false);
	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kOut, 0};
	const AudioObjectPropertyAddress defaultOut{kAudioHardwarePropertyDefaultOutputDevice, kGlobal, 0};
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	// Closed with nothing asked during the hold, and with a request that found the server silent
	// (its reply, which ends the stall, still due).
	for (const bool asked : {false, true}) {
		SCOPED_TRACE(asked ? "after a request" : "nothing asked");
		if (!backend) backend = std::make_shared<PulseAudioBackend>();
		ASSERT_TRUE(backend->isConnected());
		// Answered after the server's first report, which was asked for first.
		ASSERT_TRUE(backend->hasProperty(kAudioObjectSystemObject, defaultOut));
		AudioObjectListenerToken token = 0;
		ASSERT_EQ(backend->addPropertyListener(
		                  soundflower, volume, [](AudioObjectID, const auto&) {}, &token),
		          kAudioHardwareNoError);
		Held held(*server);
		CaptureStdout();
		if (asked) {
			EXPECT_TRUE(backend->hasProperty(kAudioObjectSystemObject, defaultOut)) << "answered as last reported";
		}
		EXPECT_LT(timed([&] { backend.reset(); }), 1.0) << "closing waited for the held server";
		GetCapturedStdout();
	}
}

// The program's side of the routing, doing nothing: the exit's device steps are what is timed.
class QuietTarget : public AudioRoutingTarget {
public:
	void onAudioInputDeviceSelected(unsigned long) override {}
	void onAudioInputVolumeChanged() override {}
	void onAudioOutputDeviceSelected(unsigned long) override {}
	void onAudioReRouteOutputDeviceSelected(unsigned long) override {}
	void onAudioReRouteOutputDeviceClose() override {}
	void onAudioInputDeviceClose() override {}
	void onAudioOutputVolumeChanged() override {}
};

// At exit the routing takes its volume listener away and restores the system devices: with the
// loopback input chosen, that is reads and writes of both defaults.
TEST_F(PulseHeldServer, TheExitsDeviceStepsDoNotWaitForAHeldServer) {
	QuietTarget app;
	LoopbackRouter router(app);
	CaptureStdout();
	ASSERT_TRUE(router.loadDevices());
	router.changeInputDevice(idOf("Monitor of Soundflower (2ch)", true));
	ASSERT_TRUE(router.hasVolumeListener());
	double took = 0;
	{
		Held held(*server);
		took = timed([&] {
			router.removeAudioOutputVolumeListeners();
			router.setToInitAudioDevices();
		});
	}
	const std::string said = GetCapturedStdout();
	std::fprintf(stderr, "held server: the exit's device steps took %.3f s\n", took);
	EXPECT_LT(took, 1.0) << said;
	EXPECT_FALSE(router.hasVolumeListener());
}

// The server goes away and what takes its place accepts the connection but never answers: the
// new connection is made on the back end's own thread, and no request waits for it.
TEST_F(PulseHeldServer, AReconnectToAServerThatDoesNotAnswerHoldsNoCaller) {
	const std::string socketPath = server->serverString().substr(std::strlen("unix:"));
	CaptureStdout();
	server->kill();
	ASSERT_TRUE(kelvory_test::waitUntil([&] { return !backend->isConnected(); })) << "the loss is seen";
	{
		SilentServer silent(socketPath);
		ASSERT_TRUE(silent.listening());
		// Long enough for several attempts on the silent socket (one a second).
		double worst = 0;
		const auto start = Clock::now();
		while (Clock::now() - start < 3s) {
			OSStatus status = kAudioHardwareNoError;
			worst = std::max(worst, timed([&] {
				                 std::uint32_t size = 0;
				                 const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kGlobal, 0};
				                 status = backend->getPropertyDataSize(kAudioObjectSystemObject, devices, &size);
			                 }));
			EXPECT_EQ(status, kAudioHardwareNotRunningError);
			std::this_thread::sleep_for(20ms);
		}
		EXPECT_LT(worst, 1.0) << "a request waited for the silent server";
		EXPECT_FALSE(backend->isConnected());
	}
	ASSERT_TRUE(server->restart()) << server->lastError();
	EXPECT_TRUE(kelvory_test::waitUntil([&] { return answers(); }, kBack)) << "connects to the server that answers";
	const std::string said = GetCapturedStdout();
	EXPECT_EQ(count(said, "lost the sound server"), 1) << said;
	// One for the new connection, however many attempts it took.
	EXPECT_EQ(count(said, "the sound server answers again"), 1) << said;
	EXPECT_EQ(AudioDeviceManager::getAudioDevices(false).size(), 2u);
}

} // namespace
