/*
 * Forwards device choices to the detector. A device ID of -1 closes a stream, and the 44100 rate
 * and 2 channels then go unused.
 */
#include "BeatDetectionControl.h"

void BeatDetectionControl::setInputDevice(const std::string& name, int sampleRate) {
	detector.setInputDevice(name, sampleRate);
}

void BeatDetectionControl::setOutputDevice(const std::string& name, int sampleRate, int channels) {
	detector.setOutputDevice(name, sampleRate, channels);
}

void BeatDetectionControl::closeOutputDevice() { detector.setOutputDevice(-1, 44100, 2); }

void BeatDetectionControl::closeInputDevice() { detector.setInputDevice(-1, 44100); }
