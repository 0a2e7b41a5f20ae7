// Without a sound server the device layer says so once and answers neutrally; nothing throws.
#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "PulseAudioBackend.h"
#include "ScriptedAudioBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

TEST(NoSoundServer, TheDeviceLayerLogsOnceAndAnswersNeutrally) {
	// The default back end, as production makes it, finding no server.
	::setenv("PULSE_SERVER", "unix:/nonexistent/kelvory/native", 1);
	// Null hands the choice of back end to AudioDeviceManager itself, so the PULSE_SERVER setting
	// above has to come first for that back end to look for the nonexistent server.
	AudioDeviceManager::setBackend(nullptr);
	CaptureStdout();
	EXPECT_TRUE(AudioDeviceManager::getAudioDevices(true).empty());
	EXPECT_TRUE(AudioDeviceManager::getAudioDevices(false).empty());
	const std::string connecting = GetCapturedStdout();
	EXPECT_THAT(connecting, HasSubstr("no sound server"));
	// Exactly one newline, and it is the last character: for "x\n" find gives 1, which equals size
	// 2 minus 1, while a second line would put an earlier newline first.
	EXPECT_EQ(connecting.find('\n'), connecting.size() - 1) << "one line: " << connecting;

	CaptureStdout();
	// 0xFFFFFFFF is the same id the layer gives a device it could not find, so "no default" reads
	// like a missing device.
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), 0xFFFFFFFFul);
	EXPECT_FALSE(AudioDeviceManager::setDefaultDevice(2, true));
	AudioDevice d = AudioDeviceManager::getDefaultDevice(true);
	EXPECT_EQ(d.getName(), "");
	EXPECT_EQ(d.getVolume(), 0.0f);
	EXPECT_FALSE(d.setMute(false));
	const std::string later = GetCapturedStdout();
	// A fresh capture shows that later calls still print their own per-call errors but never
	// repeat the no-server notice.
	EXPECT_THAT(later, testing::Not(HasSubstr("no sound server"))) << "said once";
	EXPECT_THAT(later, HasSubstr("Error getting default Output device.\n"));

	const AudioObjectPropertyAddress volume{kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 0};
	AudioObjectListenerToken token = 0;
	// Through the C-style function route the listener is refused with
	// kAudioHardwareNotRunningError instead of being registered.
	EXPECT_EQ(AudioObjectAddPropertyListener(
	                  2, &volume, [](AudioObjectID, const auto&) {}, &token),
	          kAudioHardwareNotRunningError);

	// Leaves the scripted back end installed, so nothing after this test inherits the back end
	// that found no server.
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
	::unsetenv("PULSE_SERVER");
}

} // namespace
