// Property listeners: matching by address, removal from inside a listener, and removal from
// another thread waiting for a listener that is running (so its owner can go away safely).
#include "PropertyListenerRegistry.h"
#include "ScriptedAudioBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// The one device id used by the scripted device, by every address and by every listener below.
constexpr AudioObjectID kDevice = 7;
const AudioObjectPropertyAddress kMasterOut{kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 0};

// A scripted back end holding a single stereo output, id kDevice, at full master and channel
// volume and unmuted.
std::shared_ptr<ScriptedAudioBackend> stereoOutput() {
	auto hw = std::make_shared<ScriptedAudioBackend>();
	ScriptedAudioDevice d;
	d.id = kDevice;
	d.name = "Out";
	d.outputChannels = 2;
	d.masterVolume = 1.0f;
	d.channelVolumes = {1.0f, 1.0f};
	d.mute = 0u;
	hw->addDevice(d);
	return hw;
}

// An ASSERT inside a void helper ends only this helper on failure, not the calling test.
void setFloat(AudioObjectBackend& hw, AudioObjectPropertyAddress a, float v) {
	ASSERT_EQ(hw.setPropertyData(kDevice, a, sizeof v, &v), kAudioHardwareNoError);
}

TEST(PropertyListeners, HearOnlyMatchingAddressesWildcardsIncluded) {
	auto hw = stereoOutput();
	struct Case {
		AudioObjectID object;
		AudioObjectPropertyAddress wanted;
		int expectedCalls; // of the three changes below: master, channel 2, mute
	};
	// Traced against the three changes: exact master address hears only master (1); element
	// wildcard on output scope hears master and channel 2 (2); scope wildcard with element 2 hears
	// channel 2 (1); input scope hears nothing (0); another object hears nothing (0); the mute
	// address hears only mute (1).
	const Case cases[] = {
	        {kDevice, kMasterOut, 1},
	        {kDevice,
	         {kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, kAudioObjectPropertyElementWildcard},
	         2},
	        {kDevice, {kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeWildcard, 2}, 1},
	        {kDevice, {kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeInput, 0}, 0},
	        {kDevice + 1, kMasterOut, 0},
	        {kDevice, {kAudioDevicePropertyMute, kAudioObjectPropertyScopeOutput, 0}, 1},
	};
	for (const auto& c : cases) {
		int calls = 0;
		AudioObjectListenerToken token = 0;
		ASSERT_EQ(hw->addPropertyListener(
		                  c.object, c.wanted, [&](AudioObjectID, const auto&) { ++calls; }, &token),
		          kAudioHardwareNoError);
		setFloat(*hw, kMasterOut, 0.5f);
		setFloat(*hw, {kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 2}, 0.5f);
		const std::uint32_t mute = 1;
		// Mute is written as a 4-byte unsigned value, unlike the float volumes.
		ASSERT_EQ(
		        hw->setPropertyData(kDevice, {kAudioDevicePropertyMute, kAudioObjectPropertyScopeOutput, 0}, 4, &mute),
		        kAudioHardwareNoError);
		// Pointer difference gives the index of the failing case.
		EXPECT_EQ(calls, c.expectedCalls) << "case " << (&c - cases);
		EXPECT_EQ(hw->removePropertyListener(token), kAudioHardwareNoError);
		// A second removal of the same token has to fail, so each registration can be removed once
		// only.
		EXPECT_NE(hw->removePropertyListener(token), kAudioHardwareNoError) << "already gone";
	}
}

TEST(PropertyListeners, AListenerMayRemoveItselfAndAnother) {
	auto hw = stereoOutput();
	AudioObjectListenerToken first = 0, second = 0;
	int firstCalls = 0, secondCalls = 0;
	// The first listener removes itself and the second during one notification; the second is
	// never called, which expects listeners to be called in registration order and removed ones to
	// be skipped at once.
	ASSERT_EQ(hw->addPropertyListener(
	                  kDevice, kMasterOut,
	                  [&](AudioObjectID, const auto&) {
		                  ++firstCalls;
		                  hw->removePropertyListener(first);
		                  hw->removePropertyListener(second);
	                  },
	                  &first),
	          kAudioHardwareNoError);
	ASSERT_EQ(hw->addPropertyListener(
	                  kDevice, kMasterOut, [&](AudioObjectID, const auto&) { ++secondCalls; }, &second),
	          kAudioHardwareNoError);
	setFloat(*hw, kMasterOut, 0.2f);
	// This change reaches neither listener, because both were removed during the previous one.
	setFloat(*hw, kMasterOut, 0.3f);
	EXPECT_EQ(firstCalls, 1);
	EXPECT_EQ(secondCalls, 0) << "removed before its turn";
}

TEST(PropertyListeners, RemovalWaitsForARunningListener) {
	PropertyListenerRegistry registry;
	std::promise<void> entered;
	std::atomic<bool> removed{false};
	std::atomic<int> heardAtReturn{-1};
	// Heap-allocated so it can be freed after removal; the listener captures only a raw pointer to
	// it.
	auto owner = std::make_unique<std::atomic<int>>(0); // what the listener uses; freed after removal
	const AudioObjectListenerToken token = registry.add(kDevice, kMasterOut, [&, counter = owner.get()](auto, auto&) {
		entered.set_value();
		// Stays running until the removal has begun (its entry is gone), then a while longer: a
		// removal that did not wait would return meanwhile.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		// Waits, for up to 60 s, until remove() has taken the entry out, which proves the removal
		// has begun.
		while (!registry.empty() && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
		// Keeps running for up to one more second: a remove() that did not wait for this listener
		// would set removed meanwhile and leave the counter at 0.
		while (!removed && std::chrono::steady_clock::now() < grace)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		++*counter;
	});

	// notify calls the listener on this thread, where it blocks in the loops above.
	std::thread changer([&] { registry.notify(kDevice, {kMasterOut}); });
	// Removal starts only once the listener is known to be running.
	entered.get_future().wait();
	std::thread remover([&, counter = owner.get()] {
		EXPECT_TRUE(registry.remove(token));
		// Reads 1 if remove() returned after the listener's increment and 0 if it returned while
		// the listener still ran.
		heardAtReturn = counter->load();
		removed = true;
	});
	remover.join();
	changer.join();
	EXPECT_TRUE(registry.empty()) << "the removal never began";
	EXPECT_EQ(heardAtReturn.load(), 1) << "returned while the listener still ran";
	owner.reset(); // safe now: the listener has finished and will not run again
	// Notifying after removal must not call the listener, which would touch the freed counter.
	registry.notify(kDevice, {kMasterOut});
}

} // namespace
