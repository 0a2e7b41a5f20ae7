// The device layer on a private PulseAudio server with two null sinks, "Speakers" and
// "Soundflower (2ch)": devices, defaults, volume, mute and rates round-trip, and the volume
// listener hears pactl's changes on a thread of its own.
#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "PulseBackendTest.h"
#include "PulseAudioBackend.h"
#include "ScriptedAudioBackend.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

using testing::Contains;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr auto kOut = kAudioObjectPropertyScopeOutput;

// setUpServer resets the server before the back end connects, so each test starts with Speakers as
// default sink and Speakers' monitor as default source, and Soundflower at 100% and unmuted.
class PulseDevices : public PulseBackendTest {
protected:
	void setUpServer() override {
		// "speakers" and "soundflower" are server-side sink names; the device layer reports the
		// descriptions "Speakers" and "Soundflower (2ch)".
		ASSERT_EQ(server->run({"pactl", "set-default-sink", "speakers"}), 0);
		ASSERT_EQ(server->run({"pactl", "set-default-source", "speakers.monitor"}), 0);
		ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "100%"}), 0);
		ASSERT_EQ(server->run({"pactl", "set-sink-mute", "soundflower", "0"}), 0);
	}

	// Finds an id by reported name; on a miss it records a non-fatal failure and returns
	// 0xFFFFFFFF, so the test carries on.
	static unsigned long idOf(const std::string& name, bool isInput) {
		for (const auto& d : AudioDeviceManager::getAudioDevices(isInput)) {
			if (d.getName() == name) return d.id;
		}
		ADD_FAILURE() << "no device " << name;
		return 0xFFFFFFFF;
	}
};

TEST_F(PulseDevices, SinksAreOutputsSourcesAreInputsWithUniqueStableIds) {
	const auto outputs = AudioDeviceManager::getAudioDevices(false);
	const auto inputs = AudioDeviceManager::getAudioDevices(true);
	std::vector<std::string> outNames, inNames;
	// Ids of both directions go into one set, so 4 distinct entries for 2 outputs and 2 inputs
	// means no id is shared between a sink and a source.
	std::set<unsigned> ids;
	for (const auto& d : outputs) {
		outNames.push_back(d.getName());
		ids.insert(d.id);
		EXPECT_EQ(d.outputChannels, 2);
		EXPECT_EQ(d.inputChannels, 0);
	}
	for (const auto& d : inputs) {
		inNames.push_back(d.getName());
		ids.insert(d.id);
		EXPECT_EQ(d.inputChannels, 2);
	}
	EXPECT_EQ(outNames, (std::vector<std::string>{"Speakers", "Soundflower (2ch)"}));
	EXPECT_EQ(inNames, (std::vector<std::string>{"Monitor of Speakers", "Monitor of Soundflower (2ch)"}));
	EXPECT_EQ(ids.size(), 4u) << "unique across directions";
	// None of 0, 1 or 0xFFFFFFFF may be used as a device id.
	EXPECT_EQ(ids.count(0) + ids.count(1) + ids.count(0xFFFFFFFF), 0u);

	// A device that goes and comes back under the same name keeps its id.
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	ASSERT_TRUE(server->addNullSink("extra", "Extra"));
	const unsigned long extra = idOf("Extra", false);
	EXPECT_EQ(ids.count(extra), 0u);
	// Afterwards Extra is gone and the two original sinks are re-created under the same names;
	// Soundflower must come back with its earlier id.
	ASSERT_EQ(server->run({"pactl", "unload-module", "module-null-sink"}), 0); // unloads every null sink
	ASSERT_TRUE(server->addNullSink("speakers", "Speakers"));
	ASSERT_TRUE(server->addNullSink("soundflower", "Soundflower (2ch)"));
	EXPECT_EQ(idOf("Soundflower (2ch)", false), loop);
	CaptureStdout();
	// The vanished Extra's id now yields a device with id 0xFFFFFFFF and exactly one warning line.
	EXPECT_EQ(AudioDeviceManager::getAudioDevice(extra, false).id, 0xFFFFFFFFu);
	EXPECT_EQ(GetCapturedStdout(), "Warning could not find device with id " + std::to_string(extra) + "\n");
}

TEST_F(PulseDevices, DefaultDevicesRoundTripWithTheServer) {
	const unsigned long speakers = idOf("Speakers", false);
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	const unsigned long loopIn = idOf("Monitor of Soundflower (2ch)", true);
	// The default set by setUpServer.
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), speakers);
	EXPECT_EQ(AudioDeviceManager::getDefaultDevice(true).getName(), "Monitor of Speakers");

	// Makes Soundflower and its monitor the defaults through the device layer, then reads them
	// back.
	EXPECT_TRUE(AudioDeviceManager::setDefaultDevice(loop, false));
	EXPECT_TRUE(AudioDeviceManager::setDefaultDevice(loopIn, true));
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), loop);
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(true), loopIn);

	// Changes made by others are seen.
	ASSERT_EQ(server->run({"pactl", "set-default-sink", "speakers"}), 0);
	// Has to show pactl's change, so the layer must not keep answering with the default it set
	// itself.
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), speakers);

	// A source cannot be the default output.
	CaptureStdout();
	// A source id as default output is refused with an error prefixed by the property name, and
	// the default stays Speakers.
	EXPECT_FALSE(AudioDeviceManager::setDefaultDevice(loopIn, false));
	EXPECT_THAT(GetCapturedStdout(), testing::StartsWith("Error in AudioObjectSetPropertyData: "
	                                                     "kAudioHardwarePropertyDefaultOutputDevice: "));
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), speakers);
}

TEST_F(PulseDevices, VolumeMuteAndRateRoundTrip) {
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	// d is taken before the changes below, yet its getters are expected to show them, so they must
	// read the server's current state.
	AudioDevice d = AudioDeviceManager::getAudioDevice(loop, false);
	// Swallows whatever the calls below print; this text is thrown away before the sample-rate
	// message is checked.
	CaptureStdout();

	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeMaster(loop, false, 0.25f));
	EXPECT_NEAR(AudioDeviceManager::getDeviceVolume(loop, false), 0.25f, 1e-4);
	// 1.7 is expected back as 1.0.
	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeMaster(loop, false, 1.7f));
	EXPECT_NEAR(d.getVolumeMaster(), 1.0f, 1e-4) << "clamped to 1";

	// Channel volumes, and a master change keeps the balance pactl set.
	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeChannels(loop, false, 0.6f));
	EXPECT_NEAR(d.getVolumeChannelForChannel(0), 0.6f, 1e-4);
	EXPECT_NEAR(d.getVolumeChannelForChannel(1), 0.6f, 1e-4);
	// Left is set to half of right; the master then reads 1.0, the louder channel, and setting it
	// to 0.5 keeps the ratio: left 0.5 × 0.5 = 0.25, right 1.0 × 0.5 = 0.5.
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "50%", "100%"}), 0);
	EXPECT_TRUE(d.hasVolumeMaster());
	EXPECT_NEAR(d.getVolumeMaster(), 1.0f, 1e-4);
	EXPECT_TRUE(d.setVolumeMaster(0.5f));
	EXPECT_NEAR(d.getVolumeChannelForChannel(0), 0.25f, 1e-3);
	EXPECT_NEAR(d.getVolumeChannelForChannel(1), 0.5f, 1e-3);
	EXPECT_TRUE(d.channelHasVolume(1));
	// A stereo device has volumes for channels 0 and 1 only.
	EXPECT_FALSE(d.channelHasVolume(2));

	const AudioObjectPropertyAddress mute{kAudioDevicePropertyMute, kOut, 0};
	auto readMute = [&] {
		// m starts at 7, so a read that wrote nothing shows as neither 0 nor 1.
		std::uint32_t m = 7, size = sizeof m;
		EXPECT_EQ(AudioObjectGetPropertyData(loop, &mute, 0, nullptr, &size, &m), kAudioHardwareNoError);
		return m;
	};
	EXPECT_TRUE(AudioDeviceManager::setMute(loop, false, true));
	EXPECT_EQ(readMute(), 1u);
	// An unmute made by pactl is seen on the next read.
	ASSERT_EQ(server->run({"pactl", "set-sink-mute", "soundflower", "0"}), 0);
	EXPECT_EQ(readMute(), 0u);
	EXPECT_FALSE(AudioDeviceManager::setMute(idOf("Monitor of Speakers", true), true, true))
	        << "a source has no output-scope mute";

	// Setting the rate the device already has succeeds; any other rate fails and prints one line
	// with the device name.
	EXPECT_EQ(AudioDeviceManager::getDeviceSampleRate(loop, false), 44100.0);
	EXPECT_TRUE(d.setSampleRate(44100.0));
	// Drops the earlier capture so the next one holds only the sample-rate failure.
	GetCapturedStdout();
	CaptureStdout();
	EXPECT_FALSE(d.setSampleRate(48000.0));
	EXPECT_EQ(GetCapturedStdout(), "SetSamplerate Failed for Soundflower (2ch)\n");
}

TEST_F(PulseDevices, VolumeListenerHearsPactlOnItsOwnThreadAndStopsWhenRemoved) {
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	std::mutex m;
	std::condition_variable changed;
	int calls = 0;
	float heard = -1.0f;
	std::thread::id listenerThread;
	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kOut, 0};
	AudioObjectListenerToken token = 0;
	ASSERT_EQ(AudioObjectAddPropertyListener(
	                  AudioObjectID(loop), &volume,
	                  [&](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) {
		                  // As the application does: read the device layer from the listener.
		                  const float v = AudioDeviceManager::getAudioDevice(loop, false).getVolumeMaster();
		                  std::lock_guard<std::mutex> lock(m);
		                  ++calls;
		                  heard = v;
		                  listenerThread = std::this_thread::get_id();
		                  changed.notify_all();
	                  },
	                  &token),
	          kAudioHardwareNoError);

	// A witness on the same volume stays registered: the server reports changes in order, so once
	// the witness has heard a later change, every earlier one has reached the listener too.
	int witnessCalls = 0;
	float witnessHeard = -1.0f;
	AudioObjectListenerToken witness = 0;
	ASSERT_EQ(AudioObjectAddPropertyListener(
	                  AudioObjectID(loop), &volume,
	                  [&](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) {
		                  const float v = AudioDeviceManager::getAudioDevice(loop, false).getVolumeMaster();
		                  std::lock_guard<std::mutex> lock(m);
		                  ++witnessCalls;
		                  witnessHeard = v;
		                  changed.notify_all();
	                  },
	                  &witness),
	          kAudioHardwareNoError);
	auto waitForWitness = [&](float v) {
		std::unique_lock<std::mutex> lock(m);
		// True once the witness has heard v within 1e-3; false after 60 s, which the ASSERTs turn
		// into a failure.
		return changed.wait_for(lock, std::chrono::seconds(60), [&] { return std::fabs(witnessHeard - v) < 1e-3f; });
	};

	// Changes elsewhere stay quiet: mute, and another sink's volume.
	ASSERT_EQ(server->run({"pactl", "set-sink-mute", "soundflower", "1"}), 0);
	// A mute change and another sink's volume must not reach either listener on Soundflower's
	// volume.
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "speakers", "30%"}), 0);
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "40%"}), 0);
	// Once the witness has seen 0.4, every earlier change has had its chance to reach the
	// listener.
	ASSERT_TRUE(waitForWitness(0.4f));
	{
		std::lock_guard<std::mutex> lock(m);
		EXPECT_EQ(calls, 1) << "only the volume change of this sink";
		EXPECT_EQ(witnessCalls, 1);
		// Listeners are called on a thread other than the test's.
		EXPECT_NE(listenerThread, std::this_thread::get_id());
		EXPECT_NEAR(heard, 0.4f, 1e-3);
	}

	EXPECT_EQ(AudioObjectRemovePropertyListener(token), kAudioHardwareNoError);
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "70%"}), 0);
	// Reading straight after pactl already shows 0.7, without waiting for a notification.
	EXPECT_NEAR(AudioDeviceManager::getAudioDevice(loop, false).getVolumeMaster(), 0.7f, 1e-3);
	// The witness reaching 0.7 proves this change was delivered, so calls staying at 1 shows the
	// removed listener was skipped.
	ASSERT_TRUE(waitForWitness(0.7f));
	{
		std::lock_guard<std::mutex> lock(m);
		EXPECT_EQ(calls, 1) << "removed";
	}
	EXPECT_EQ(AudioObjectRemovePropertyListener(witness), kAudioHardwareNoError);
}

TEST_F(PulseDevices, SystemListenersHearDefaultOutputAndDeviceListChanges) {
	std::mutex m;
	std::condition_variable changed;
	std::vector<AudioObjectPropertySelector> heard;
	// One listener serves both system addresses and records every selector it is told about.
	auto listener = [&](AudioObjectID object, const std::vector<AudioObjectPropertyAddress>& addresses) {
		std::lock_guard<std::mutex> lock(m);
		EXPECT_EQ(object, kAudioObjectSystemObject);
		for (const auto& a : addresses) heard.push_back(a.mSelector);
		changed.notify_all();
	};
	const AudioObjectPropertyAddress defaultOut{kAudioHardwarePropertyDefaultOutputDevice,
	                                            kAudioObjectPropertyScopeGlobal, 0};
	const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal, 0};
	AudioObjectListenerToken t1 = 0, t2 = 0;
	ASSERT_EQ(AudioObjectAddPropertyListener(kAudioObjectSystemObject, &defaultOut, listener, &t1),
	          kAudioHardwareNoError);
	ASSERT_EQ(AudioObjectAddPropertyListener(kAudioObjectSystemObject, &devices, listener, &t2), kAudioHardwareNoError);
	// Waits up to 60 s for the selector to appear among those heard.
	auto waitFor = [&](AudioObjectPropertySelector selector) {
		std::unique_lock<std::mutex> lock(m);
		return changed.wait_for(lock, std::chrono::seconds(60),
		                        [&] { return std::find(heard.begin(), heard.end(), selector) != heard.end(); });
	};

	ASSERT_EQ(server->run({"pactl", "set-default-sink", "soundflower"}), 0);
	EXPECT_TRUE(waitFor(kAudioHardwarePropertyDefaultOutputDevice));
	// A new sink changes the device list.
	ASSERT_TRUE(server->addNullSink("extra2", "Extra 2"));
	EXPECT_TRUE(waitFor(kAudioHardwarePropertyDevices));
	{
		std::lock_guard<std::mutex> lock(m);
		// Cleared so the next wait needs a fresh Devices notification from the removal, not the
		// one from this addition.
		heard.clear();
	}
	ASSERT_EQ(server->run({"pactl", "unload-module", "module-null-sink"}), 0);
	EXPECT_TRUE(waitFor(kAudioHardwarePropertyDevices)) << "removal";
	// Re-creates the two sinks unloaded above, under their server names and descriptions.
	ASSERT_TRUE(server->addNullSink("speakers", "Speakers"));
	ASSERT_TRUE(server->addNullSink("soundflower", "Soundflower (2ch)"));
	EXPECT_EQ(AudioObjectRemovePropertyListener(t1), kAudioHardwareNoError);
	EXPECT_EQ(AudioObjectRemovePropertyListener(t2), kAudioHardwareNoError);
}

TEST_F(PulseDevices, AListenerMayDropTheLastReferenceToItsBackEnd) {
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	// Carries the listener thread's kernel thread id out to the test.
	std::promise<pid_t> dropped;
	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kOut, 0};
	AudioObjectListenerToken token = 0;
	ASSERT_EQ(AudioObjectAddPropertyListener(
	                  AudioObjectID(loop), &volume,
	                  [&](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) {
		                  // The installed back end is the last owner: it goes here,
		                  // on its own listener thread.
		                  AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
		                  // gettid gives the id under which the thread is listed in
		                  // /proc/self/task.
		                  dropped.set_value(::gettid());
	                  },
	                  &token),
	          kAudioHardwareNoError);
	// Drops the fixture's reference, so the copy held by AudioDeviceManager is the last owner when
	// the listener replaces it.
	backend.reset();
	ASSERT_EQ(server->run({"pactl", "set-sink-volume", "soundflower", "20%"}), 0);
	std::future<pid_t> listener = dropped.get_future();
	ASSERT_EQ(listener.wait_for(kelvory_test::kDeadline), std::future_status::ready);
	// The thread let itself go with its back end and cannot be joined: it has ended when the
	// process no longer lists it.
	const std::string task = "/proc/self/task/" + std::to_string(listener.get());
	// Polls until the thread's task entry disappears, which shows the thread has ended.
	EXPECT_TRUE(kelvory_test::waitUntil([&] { return !std::filesystem::exists(task); })) << "the listener thread ends";
}

TEST_F(PulseDevices, TearingDownWithAListenerAndChangesInFlightIsSafe) {
	// A back end torn down with a listener still registered and changes in flight.
	const unsigned long loop = idOf("Soundflower (2ch)", false);
	std::atomic<int> calls{0};
	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kOut, 0};
	AudioObjectListenerToken token = 0;
	// Registered directly on the back end and never removed, so teardown runs with it still in
	// place.
	ASSERT_EQ(backend->addPropertyListener(
	                  AudioObjectID(loop), volume,
	                  [&](AudioObjectID, const std::vector<AudioObjectPropertyAddress>&) { ++calls; }, &token),
	          kAudioHardwareNoError);
	// Sets 0.1, 0.2, 0.3, 0.4 and 0.5 (i = 0 gives 0.1, i = 4 gives 0.5), each a server change
	// whose notification may still be pending at teardown.
	for (int i = 0; i < 5; ++i) {
		const float v = 0.1f * float(i + 1);
		ASSERT_TRUE(AudioDeviceManager::setDeviceVolumeMaster(loop, false, v));
	}
	// Takes the back end out of the manager first, so resetting the fixture's pointer next drops
	// the last reference.
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	backend.reset();
	// The test passes if the teardown above neither crashes nor hangs.
	SUCCEED();
}

} // namespace
