#pragma once
// Stands in for the live beat detector: records which streams the routing opens and keeps the
// gains, which the volume listener's queue sets from its own thread.
#include "LiveDetectorControl.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class LiveDetectorDouble : public LiveDetectorControl {
public:
	// Each open or close adds one log entry: "in:" or "out:" followed by the name, or "close", or
	// "closein".
	void setInputDevice(const std::string& name, int sampleRate) override {
		std::lock_guard<std::mutex> lock(mutex);
		input = name;
		inputRate = sampleRate;
		log.push_back("in:" + name);
	}
	void setOutputDevice(const std::string& name, int sampleRate, int channels) override {
		std::lock_guard<std::mutex> lock(mutex);
		passThrough = name;
		passThroughRate = sampleRate;
		passThroughChannels = channels;
		log.push_back("out:" + name);
	}
	void closeOutputDevice() override {
		std::lock_guard<std::mutex> lock(mutex);
		passThrough.clear();
		log.push_back("close");
	}
	void closeInputDevice() override {
		std::lock_guard<std::mutex> lock(mutex);
		input.clear();
		log.push_back("closein");
	}
	void setFFTInputMult(float gain) override { fftGain = gain; }
	void setOutputVolumeMult(float gain) override { outputGain = gain; }

	// The getters return copies made under the lock, so a test never reads a string while another
	// thread is rewriting it.
	std::string openInput() const {
		std::lock_guard<std::mutex> lock(mutex);
		return input;
	}
	std::string openPassThrough() const {
		std::lock_guard<std::mutex> lock(mutex);
		return passThrough;
	}
	std::vector<std::string> calls() const {
		std::lock_guard<std::mutex> lock(mutex);
		return log;
	}

	std::atomic<float> fftGain{1.0f};
	std::atomic<float> outputGain{1.0f};
	int inputRate = 0;
	int passThroughRate = 0;
	int passThroughChannels = 0;

private:
	mutable std::mutex mutex;
	std::string input;
	std::string passThrough;
	std::vector<std::string> log;
};
