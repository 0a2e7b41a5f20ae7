#pragma once
// The output spectrum of the sound player: magnitudes of the newest samples, then
// openFrameworks' reduction of them to the number of bands asked for.
#include <vector>

struct kiss_fftr_state;

class ofSoundSpectrum {
public:
	ofSoundSpectrum() = default;
	~ofSoundSpectrum();
	ofSoundSpectrum(const ofSoundSpectrum&) = delete;
	ofSoundSpectrum& operator=(const ofSoundSpectrum&) = delete;

	// samples: the newest 2n samples, oldest first; raw: n magnitudes in [0, 1].
	// Hann window, real FFT, scaled so a full-scale sine peaks near 1.
	void analyse(const float* samples, int n, float* raw);

	// raw: n magnitudes (n a power of two >= nBands); out: nBands values, zeroed first.
	// Power-of-two requests keep the dB-like values unclamped; others are band
	// averages clamped to at most 1. The boundary value goes mostly to the lower band.
	static void reduce(const float* raw, int n, int nBands, float* out);

private:
	void prepare(int n);

	int size = 0; // n of the current plan
	kiss_fftr_state* cfg = nullptr;
	std::vector<float> window;
	float windowSum = 0;
	std::vector<float> buffer;
	std::vector<float> bins; // interleaved re, im
};
