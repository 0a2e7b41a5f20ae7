#pragma once
// Base of a suite that drives the device layer on the private PulseAudio server: each test gets a
// PulseAudioBackend installed in AudioDeviceManager, once the suite's server settings are made,
// and the scripted back end back at its end.
#include "AudioDeviceManager.h"
#include "PulseAudioBackend.h"
#include "PulseServerTest.h"
#include "ScriptedAudioBackend.h"

#include <memory>

class PulseBackendTest : public PulseServerTest {
protected:
	// The suite's own settings of the server (pactl), made before the back end connects.
	virtual void setUpServer() {}

	void SetUp() override {
		PulseServerTest::SetUp();
		if (HasFatalFailure()) return;
		setUpServer();
		if (HasFatalFailure()) return;
		backend = std::make_shared<PulseAudioBackend>();
		ASSERT_TRUE(backend->isConnected());
		AudioDeviceManager::setBackend(backend);
	}
	void TearDown() override {
		AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
		backend.reset();
	}

	std::shared_ptr<PulseAudioBackend> backend;
};
