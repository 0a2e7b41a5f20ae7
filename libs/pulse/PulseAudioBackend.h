#pragma once
// The audio hardware on a PulseAudio server: sinks are output devices, sources (monitors included)
// are input devices, the default sink and source are the default output and input. Device names
// are the descriptions, as RtAudio's PulseAudio back end shows them. Device ids are handed out on
// first sight, never 0 or 1, unique across directions and kept for the life of this object.
// No call waits on the server for long. Without a server every call fails softly with
// kAudioHardwareNotRunningError, and the back end tries once a second, on its own thread, to connect
// to a server that answers now (device ids stay the same). When the server does not answer a
// request within 0.2 s, reads answer from the devices and defaults as it last reported them (a held
// server changes nothing), writes fail with kAudioHardwareNotRunningError; and so do the requests
// after it, at once, until the server answers again.
#include "AudioObjectBackend.h"

#include <memory>
#include <string>

class PulseAudioBackend : public AudioObjectBackend {
public:
	// `server`: a PulseAudio server string; empty takes the usual lookup (PULSE_SERVER, then the
	// user's runtime folder). Never autospawns a server.
	// Waits up to 3 s for the server to answer; a server that answers later is taken then.
	explicit PulseAudioBackend(const std::string& server = "", const std::string& clientName = "Kelvory");
	// Never waits on the server.
	~PulseAudioBackend() override;
	PulseAudioBackend(const PulseAudioBackend&) = delete;
	PulseAudioBackend& operator=(const PulseAudioBackend&) = delete;

	// Connected to a server, whether it answers now or not.
	bool isConnected() const;

	bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) override;
	OSStatus getPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                             std::uint32_t* outSize) override;
	OSStatus getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, std::uint32_t* ioSize,
	                         void* data) override;
	OSStatus setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, std::uint32_t size,
	                         const void* data) override;
	// Listeners run on a thread of this back end's own, one at a time, in the order of the changes.
	OSStatus addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                             AudioObjectPropertyListener listener, AudioObjectListenerToken* outToken) override;
	OSStatus removePropertyListener(AudioObjectListenerToken token) override;

private:
	struct Impl;
	std::unique_ptr<Impl> impl_;
};
