// The device layer over a scripted audio hardware: lists, lookups, defaults, volumes, mute, rates.
#include "ScriptedDevice.h"
#include "AudioDeviceManager.h"
#include "ScriptedAudioBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Ids for the scripted devices. kMissing is never added, so looking it up shows the not-found
// path, which returns the 0xFFFFFFFF id.
constexpr AudioObjectID kMic = 10, kBuiltInOut = 11, kLoop2 = 12, kLoop64 = 13, kQuad = 14, kMissing = 99;
constexpr auto kIn = kAudioObjectPropertyScopeInput;
constexpr auto kOut = kAudioObjectPropertyScopeOutput;

AudioObjectPropertyAddress volume(AudioObjectPropertyScope scope, AudioObjectPropertyElement element) {
	return {kAudioDevicePropertyVolumeScalar, scope, element};
}
// Uses the wildcard element because the pair belongs to the device's scope, not to a single
// channel.
AudioObjectPropertyAddress stereoPair(AudioObjectPropertyScope scope) {
	return {kAudioDevicePropertyPreferredChannelsForStereo, scope, kAudioObjectPropertyElementWildcard};
}
const AudioObjectPropertyAddress kMuteAddress{kAudioDevicePropertyMute, kOut, 0};
const AudioObjectPropertyAddress kRateAddress{kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal,
                                              0};
const AudioObjectPropertyAddress kDefaultIn{kAudioHardwarePropertyDefaultInputDevice, kAudioObjectPropertyScopeGlobal,
                                            0};
const AudioObjectPropertyAddress kDefaultOut{kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal,
                                             0};

using kelvory_test::scriptedDevice;

std::vector<std::string> names(const std::vector<AudioDevice>& devices) {
	std::vector<std::string> out;
	for (const auto& d : devices) out.push_back(d.getName());
	return out;
}

// A small studio: a microphone, a stereo output without master volume, the two-channel and the
// 64-channel loopback drivers (both directions) and a four-channel output.
class DeviceLayer : public testing::Test {
protected:
	// Gives each device different volume features. The built-in output has no master; the
	// 64-channel loopback has a master but no channel volumes; the quad prefers channels 3 and 4
	// and runs at 48000. The mic and the built-in output are the defaults.
	void SetUp() override {
		hw = std::make_shared<ScriptedAudioBackend>();
		ScriptedAudioDevice mic = scriptedDevice(kMic, "Built-in Microphone", 2, 0);
		mic.masterVolume = 0.5f;
		mic.channelVolumes = {0.5f, 0.5f};
		ScriptedAudioDevice builtIn = scriptedDevice(kBuiltInOut, "Built-in Output", 0, 2);
		builtIn.channelVolumes = {0.3f, 0.7f};
		builtIn.mute = 0u;
		ScriptedAudioDevice loop2 = scriptedDevice(kLoop2, "Soundflower (2ch)", 2, 2);
		loop2.masterVolume = 1.0f;
		loop2.channelVolumes = {1.0f, 1.0f};
		loop2.mute = 0u;
		ScriptedAudioDevice loop64 = scriptedDevice(kLoop64, "Soundflower (64ch)", 64, 64);
		loop64.masterVolume = 1.0f;
		ScriptedAudioDevice quad = scriptedDevice(kQuad, "USB Quad", 0, 4);
		quad.masterVolume = 0.8f;
		quad.channelVolumes = {0.1f, 0.2f, 0.3f, 0.4f};
		quad.preferredStereo = std::array<std::uint32_t, 2>{3, 4};
		quad.mute = 0u;
		quad.sampleRate = 48000.0;
		for (const auto& d : {mic, builtIn, loop2, loop64, quad}) hw->addDevice(d);
		hw->setDefaultDevice(true, kMic);
		hw->setDefaultDevice(false, kBuiltInOut);
		AudioDeviceManager::setBackend(hw);
	}
	// Installs an empty backend so that later tests do not see this studio through the static
	// manager.
	void TearDown() override { AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>()); }

	std::shared_ptr<ScriptedAudioBackend> hw;
};

TEST_F(DeviceLayer, ListsHoldTheDevicesWithChannelsInThatDirectionInSystemOrder) {
	const auto inputs = AudioDeviceManager::getAudioDevices(true);
	const auto outputs = AudioDeviceManager::getAudioDevices(false);
	// Each list keeps only the devices with channels in that direction, in the order they were
	// added. The loopbacks appear in both lists.
	EXPECT_THAT(names(inputs), ElementsAre("Built-in Microphone", "Soundflower (2ch)", "Soundflower (64ch)"));
	EXPECT_THAT(names(outputs), ElementsAre("Built-in Output", "Soundflower (2ch)", "Soundflower (64ch)", "USB Quad"));
	for (const auto& d : inputs) EXPECT_TRUE(d.isInput) << d.getName();
	for (const auto& d : outputs) EXPECT_FALSE(d.isInput) << d.getName();
	// Both counts are probed and kept, whatever the direction.
	EXPECT_EQ(inputs[1].inputChannels, 2);
	EXPECT_EQ(inputs[1].outputChannels, 2);
	EXPECT_EQ(outputs[3].inputChannels, 0);
	EXPECT_EQ(outputs[3].outputChannels, 4);
}

// The probe adds up mNumberChannels across all buffers: 2 + 1 + 3 = 6.
TEST_F(DeviceLayer, ChannelCountsSumTheBuffersAndAreCachedOnlyOnceRead) {
	// Three buffers of 2, 1 and 3 channels.
	std::vector<std::uint8_t> config(audioBufferListSize(3), 0);
	auto* list = reinterpret_cast<AudioBufferList*>(config.data());
	list->mNumberBuffers = 3;
	list->mBuffers[0].mNumberChannels = 2;
	list->mBuffers[1].mNumberChannels = 1;
	list->mBuffers[2].mNumberChannels = 3;
	const AudioObjectPropertyAddress slayOut{kAudioDevicePropertyStreamConfiguration, kOut, 0};
	hw->setBytes(kQuad, slayOut, config);

	AudioDevice d;
	d.id = kQuad;
	hw->failGet(kQuad, slayOut, kAudioHardwareUnspecifiedError);
	EXPECT_EQ(d.getNumOutputChannels(), 0);
	// A failed read returns 0 but keeps -1, so the next call reads again.
	EXPECT_EQ(d.outputChannels, -1) << "a failed probe is not cached";

	hw->clearFailures();
	EXPECT_EQ(d.getNumOutputChannels(), 6);
	hw->removeProperty(kQuad, slayOut);
	// The property is removed, yet the count stays 6, which shows the first good read was cached.
	EXPECT_EQ(d.getNumOutputChannels(), 6) << "cached after the first read";
}

TEST_F(DeviceLayer, AnInputOnlyDeviceSetUpForOutputHasNoOutputChannels) {
	AudioDevice mic;
	mic.setup(kMic, false);
	// getNumChannels follows the direction given to setup. For output the mic has 0, while its
	// input count is still 2.
	EXPECT_EQ(mic.getNumChannels(), 0);
	EXPECT_EQ(mic.getNumInputChannels(), 2);
}

TEST_F(DeviceLayer, LookupByIdFindsTheDeviceInThatDirectionOrWarnsAndGivesTheDummy) {
	EXPECT_EQ(AudioDeviceManager::getAudioDevice(kLoop2, true).getName(), "Soundflower (2ch)");
	EXPECT_TRUE(AudioDeviceManager::getAudioDevice(kLoop2, true).isInput);

	CaptureStdout();
	// The built-in output has no input channels, so a lookup in the input direction finds nothing
	// and warns with id 11.
	AudioDevice none = AudioDeviceManager::getAudioDevice(kBuiltInOut, true); // output-only device
	AudioDevice missing = AudioDeviceManager::getAudioDevice(kMissing, false);
	EXPECT_EQ(GetCapturedStdout(),
	          "Warning could not find device with id 11\nWarning could not find device with id 99\n");
	EXPECT_EQ(none.id, 0xFFFFFFFFu);
	EXPECT_EQ(missing.id, 0xFFFFFFFFu);
}

TEST_F(DeviceLayer, LookupByNameTakesTheFirstCaseSensitiveSubstringMatch) {
	struct Case {
		const char* text;
		bool isInput;
		AudioObjectID expected;
	};
	// "Soundflower" as input gives the 2ch loopback, since it comes first in system order.
	// Lowercase "soundflower" finds nothing because matching is case-sensitive. "USB Quad" as
	// input finds nothing because the quad has no inputs.
	const Case cases[] = {
	        {"Soundflower", true, kLoop2},    {"Soundflower (64ch", false, kLoop64}, {"Built-in", true, kMic},
	        {"Built-in", false, kBuiltInOut}, {"soundflower", true, 0xFFFFFFFF},     {"USB Quad", true, 0xFFFFFFFF},
	};
	for (const auto& c : cases) {
		CaptureStdout();
		const AudioDevice d = AudioDeviceManager::getAudioDevice(std::string(c.text), c.isInput);
		const std::string out = GetCapturedStdout();
		EXPECT_EQ(d.id, c.expected) << c.text;
		if (c.expected == 0xFFFFFFFF) {
			EXPECT_EQ(out, std::string("Warning could not find device with name ") + c.text + "\n");
		} else {
			EXPECT_EQ(out, "") << c.text;
		}
	}
}

TEST_F(DeviceLayer, TheDummyAnswersNeutrallyToEverything) {
	// The dummy has no id on the backend, so every getter gives 0 or empty, and every setter
	// returns false without printing or writing.
	AudioDevice d = AudioDeviceManager::dummy;
	EXPECT_EQ(d.outputChannels, -1);
	EXPECT_EQ(d.inputChannels, -1);
	EXPECT_FALSE(d.isInput);
	CaptureStdout();
	EXPECT_EQ(d.getNumChannels(), 0);
	EXPECT_EQ(d.getNumInputChannels(), 0);
	EXPECT_EQ(d.getName(), "");
	EXPECT_EQ(d.getVolume(), 0.0f);
	EXPECT_FALSE(d.hasVolumeMaster());
	EXPECT_EQ(d.getVolumeMaster(), 0.0f);
	EXPECT_FALSE(d.channelHasVolume(0));
	EXPECT_EQ(d.getVolumeChannelForChannel(0), 0.0f);
	EXPECT_FALSE(d.setVolumeMaster(0.5f));
	EXPECT_FALSE(d.setVolumeChannels(0.5f));
	EXPECT_FALSE(d.setMute(true));
	EXPECT_EQ(d.getSampleRate(), 0.0);
	EXPECT_FALSE(d.setSampleRate(44100.0));
	EXPECT_EQ(GetCapturedStdout(), "");
	EXPECT_TRUE(hw->writes().empty());
}

TEST_F(DeviceLayer, DefaultDevicesReadWriteAndReportFailures) {
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(true), kMic);
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), kBuiltInOut);
	EXPECT_EQ(AudioDeviceManager::getDefaultDevice(false).getName(), "Built-in Output");

	EXPECT_TRUE(AudioDeviceManager::setDefaultDevice(kLoop2, false));
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), kLoop2);

	hw->failGet(kAudioObjectSystemObject, kDefaultIn, kAudioHardwareUnspecifiedError);
	hw->failSet(kAudioObjectSystemObject, kDefaultIn, 1852797029); // 'nope'
	CaptureStdout();
	// A failed read of the default gives the not-found id and prints an error. A failed write
	// returns false and prints the status code.
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(true), 0xFFFFFFFFul);
	EXPECT_FALSE(AudioDeviceManager::setDefaultDevice(kMic, true));
	EXPECT_EQ(GetCapturedStdout(),
	          "Error getting default Input device.\n"
	          "Error in AudioObjectSetPropertyData: kAudioHardwarePropertyDefaultOutputDevice: 1852797029\n");
}

TEST_F(DeviceLayer, VolumesAreClampedBeforeTheyAreWritten) {
	// 1.7 is clamped to 1.0 and -0.2 to 0.0 before anything is written.
	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeMaster(kQuad, false, 1.7f));
	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeChannels(kBuiltInOut, false, -0.2f));
	EXPECT_THAT(hw->writtenValues<float>(kQuad, volume(kOut, 0)), ElementsAre(1.0f));
	EXPECT_THAT(hw->writtenValues<float>(kBuiltInOut, volume(kOut, 1)), ElementsAre(0.0f));
	// The built-in output has no preferred pair set, so its channels 1 and 2 are written.
	EXPECT_THAT(hw->writtenValues<float>(kBuiltInOut, volume(kOut, 2)), ElementsAre(0.0f));
	// The quad's preferred pair is channels 3 and 4.
	EXPECT_TRUE(AudioDeviceManager::setDeviceVolumeChannels(kQuad, false, 0.25f));
	EXPECT_THAT(hw->writtenValues<float>(kQuad, volume(kOut, 3)), ElementsAre(0.25f));
	EXPECT_THAT(hw->writtenValues<float>(kQuad, volume(kOut, 4)), ElementsAre(0.25f));
	// Only the pair is written; channel 1 stays untouched.
	EXPECT_TRUE(hw->writtenValues<float>(kQuad, volume(kOut, 1)).empty());
}

TEST_F(DeviceLayer, VolumeSettersFailWhenThereIsNothingToSetOrAWriteFails) {
	AudioDevice out = AudioDeviceManager::getAudioDevice(kBuiltInOut, false);
	EXPECT_FALSE(out.setVolumeMaster(0.5f)) << "no master volume";

	// Without the pair there are no channels to set, so the call fails.
	hw->failGet(kBuiltInOut, stereoPair(kOut), kAudioHardwareUnknownPropertyError);
	EXPECT_FALSE(out.setVolumeChannels(0.5f)) << "pair unreadable";

	AudioDevice loop = AudioDeviceManager::getAudioDevice(kLoop2, false);
	hw->failSet(kLoop2, volume(kOut, 1), kAudioHardwareUnspecifiedError);
	EXPECT_FALSE(loop.setVolumeChannels(0.5f)) << "the first channel's failure is not hidden by the second's success";
	// Channel 2 is still written after channel 1 fails; the failure is carried over to the result.
	EXPECT_THAT(hw->writtenValues<float>(kLoop2, volume(kOut, 2)), ElementsAre(0.5f));

	AudioDevice loop64 = AudioDeviceManager::getAudioDevice(kLoop64, false);
	EXPECT_TRUE(loop64.setVolumeChannels(0.5f)) << "no channel volumes: nothing to set";
	EXPECT_TRUE(hw->writtenValues<float>(kLoop64, volume(kOut, 1)).empty());
}

TEST_F(DeviceLayer, GetVolumeFallsBackFromMasterToThePreferredChannels) {
	struct Case {
		const char* what;
		AudioObjectID id;
		bool isInput;
		std::vector<AudioObjectPropertyAddress> failing;
		float expected;
		std::string printed;
	};
	// The fallback goes from the master, element 0, to the pair's first channel and then its
	// second. For the quad, failing the master gives channel 3 at 0.3, and failing channel 3 as
	// well gives channel 4 at 0.4. If nothing is readable, the result is 0 with no message.
	const std::vector<Case> cases = {
	        {"master", kQuad, false, {}, 0.8f, "Returning the volume master 0.800000\n"},
	        {"first channel of the pair",
	         kQuad,
	         false,
	         {volume(kOut, 0)},
	         0.3f,
	         "Returning the volume for channel 0 0.300000\n"},
	        {"second channel",
	         kQuad,
	         false,
	         {volume(kOut, 0), volume(kOut, 3)},
	         0.4f,
	         "Returning the volume for channel 1 0.400000\n"},
	        {"no master, first channel", kBuiltInOut, false, {}, 0.3f, "Returning the volume for channel 0 0.300000\n"},
	        {"none readable", kQuad, false, {volume(kOut, 0), volume(kOut, 3), volume(kOut, 4)}, 0.0f, ""},
	        {"pair unreadable", kQuad, false, {stereoPair(kOut)}, 0.0f, ""},
	        {"input values print nothing", kMic, true, {}, 0.5f, ""},
	};
	for (const auto& c : cases) {
		// Rebuilds the backend for each case, which clears the failures the previous case set.
		SetUp();
		for (const auto& a : c.failing) hw->failGet(c.id, a, kAudioHardwareUnspecifiedError);
		AudioDevice d = AudioDeviceManager::getAudioDevice(c.id, c.isInput);
		CaptureStdout();
		EXPECT_FLOAT_EQ(d.getVolume(), c.expected) << c.what;
		EXPECT_EQ(GetCapturedStdout(), c.printed) << c.what;
	}
}

TEST_F(DeviceLayer, MasterAndChannelVolumeQueries) {
	AudioDevice out = AudioDeviceManager::getAudioDevice(kBuiltInOut, false);
	EXPECT_FALSE(out.hasVolumeMaster());
	EXPECT_EQ(out.getVolumeMaster(), 0.0f);
	EXPECT_TRUE(out.channelHasVolume(1));
	EXPECT_FLOAT_EQ(out.getVolumeChannelForChannel(1), 0.7f);
	EXPECT_FALSE(out.channelHasVolume(2)) << "past the channel count";
	EXPECT_FALSE(out.channelHasVolume(-1));

	AudioDevice quad = AudioDeviceManager::getAudioDevice(kQuad, false);
	EXPECT_TRUE(quad.hasVolumeMaster());
	EXPECT_FLOAT_EQ(quad.getVolumeMaster(), 0.8f);
	// Index 0 maps to the pair's first channel, 3, whose volume is the quad's third entry, 0.3.
	EXPECT_FLOAT_EQ(quad.getVolumeChannelForChannel(0), 0.3f) << "index 0 is the pair's first channel, 3";
	EXPECT_FALSE(quad.channelHasVolume(2)) << "the pair has only two entries";
	// Index 3 is past the two-entry pair, so the result is 0.
	EXPECT_EQ(quad.getVolumeChannelForChannel(3), 0.0f);

	hw->failGet(kQuad, volume(kOut, 0), kAudioHardwareUnspecifiedError);
	// The master must also be readable to count; a failed read gives false even though the
	// property exists.
	EXPECT_FALSE(quad.hasVolumeMaster()) << "exists but cannot be read";
}

TEST_F(DeviceLayer, MuteUsesTheOutputScopeForEitherDirection) {
	EXPECT_TRUE(AudioDeviceManager::setMute(kLoop2, false, true));
	EXPECT_TRUE(AudioDeviceManager::setMute(kLoop2, true, false));
	// Both the output and the input calls write to the output-scope mute, in order: 1, then 0.
	EXPECT_THAT(hw->writtenValues<std::uint32_t>(kLoop2, kMuteAddress), ElementsAre(1u, 0u));
	// The mic has no output mute, so the call fails even though the input direction was asked for.
	EXPECT_FALSE(AudioDeviceManager::setMute(kMic, true, true)) << "an input-only device has no output mute";
	hw->failSet(kQuad, kMuteAddress, kAudioHardwareUnspecifiedError);
	EXPECT_FALSE(AudioDeviceManager::setMute(kQuad, false, true));
}

TEST_F(DeviceLayer, SampleRates) {
	EXPECT_EQ(AudioDeviceManager::getDeviceSampleRate(kQuad, false), 48000.0);
	AudioDevice quad = AudioDeviceManager::getAudioDevice(kQuad, false);
	CaptureStdout();
	EXPECT_TRUE(quad.setSampleRate(44100.0));
	// A successful set prints nothing and writes the rate once.
	EXPECT_EQ(GetCapturedStdout(), "");
	EXPECT_THAT(hw->writtenValues<double>(kQuad, kRateAddress), ElementsAre(44100.0));

	hw->failSet(kQuad, kRateAddress, kAudioDeviceUnsupportedFormatError);
	CaptureStdout();
	EXPECT_FALSE(quad.setSampleRate(12345.0));
	EXPECT_EQ(GetCapturedStdout(), "SetSamplerate Failed for USB Quad\n");

	hw->removeProperty(kQuad, kRateAddress);
	// Once the rate property is removed, get gives 0 and set fails.
	EXPECT_EQ(quad.getSampleRate(), 0.0);
	EXPECT_FALSE(quad.setSampleRate(44100.0));
}

TEST_F(DeviceLayer, NamesAreCutTo63Characters) {
	const std::string longName(80, 'x');
	hw->addDevice(scriptedDevice(20, longName, 2, 0));
	// An 80-character name is read back as its first 63 characters.
	EXPECT_EQ(AudioDeviceManager::getAudioDevice(20, true).getName(), longName.substr(0, 63));
}

TEST_F(DeviceLayer, ByIdShortcutsWarnAndFailSoftlyForUnknownIds) {
	CaptureStdout();
	EXPECT_FALSE(AudioDeviceManager::setDeviceVolumeMaster(kMissing, false, 0.5f));
	EXPECT_EQ(AudioDeviceManager::getDeviceVolume(kMissing, false), 0.0f);
	EXPECT_EQ(AudioDeviceManager::getDeviceSampleRate(kMissing, true), 0.0);
	// Each of the three shortcuts looks up the id once and warns once, and none of them writes.
	EXPECT_EQ(GetCapturedStdout(), "Warning could not find device with id 99\n"
	                               "Warning could not find device with id 99\n"
	                               "Warning could not find device with id 99\n");
	EXPECT_TRUE(hw->writes().empty());
}

TEST_F(DeviceLayer, AnEmptySystemGivesEmptyListsAndNoCrash) {
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	EXPECT_TRUE(AudioDeviceManager::getAudioDevices(true).empty());
	CaptureStdout();
	EXPECT_EQ(AudioDeviceManager::getDefaultDevice(false).id, 0xFFFFFFFFu);
	// With no devices the default lookup fails first, and then the lookup of the not-found id
	// warns with it written out in decimal.
	EXPECT_EQ(GetCapturedStdout(),
	          "Error getting default Output device.\nWarning could not find device with id 4294967295\n");
}

} // namespace
