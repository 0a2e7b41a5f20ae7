/*
 * Real FFT over kissfft with a fixed size: create makes the length even and at least 2, the
 * constructor builds the window, its sum and the kissfft state, and setSignal windows the samples,
 * transforms them into the interleaved bins and scales each magnitude by 2 over the window sum,
 * reusing buffers sized once.
 */
#include "ofxFft.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>

#include "ofLog.h"

namespace {

std::vector<float> makeWindow(int n, fftWindowType type) {
	std::vector<float> w(n, 1.0f);
	// x runs from 0 at the first sample to 1 at the last, so each window is symmetric; for n of 1
	// the divisor stays 1.
	const double last = n > 1 ? n - 1 : 1;
	for (int i = 0; i < n; i++) {
		const double x = i / last; // 0..1
		switch (type) {
			case OF_FFT_WINDOW_RECTANGULAR:
				w[i] = 1.0f;
				break;
			case OF_FFT_WINDOW_BARTLETT:
				w[i] = float(1.0 - std::fabs(2.0 * x - 1.0));
				break;
			case OF_FFT_WINDOW_HANN:
				w[i] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * x)));
				break;
			case OF_FFT_WINDOW_HAMMING:
				w[i] = float(0.54 - 0.46 * std::cos(2.0 * M_PI * x));
				break;
			case OF_FFT_WINDOW_SINE:
				w[i] = float(std::sin(M_PI * x));
				break;
		}
	}
	return w;
}

} // namespace

ofxFft* ofxFft::create(int signalSize, fftWindowType windowType, fftImplementation) {
	int n = signalSize;
	// Example: 7 becomes 8, and 0, 1 or -3 become 2.
	if (n < 2 || n % 2 != 0) {
		// kissfft's real transform needs an even length.
		n = std::max(2, n + (n % 2 != 0 ? 1 : 0));
		ofLogWarning("ofxFft") << "create(): signal size " << signalSize << " is not even and >= 2, using " << n;
	}
	return new ofxFft(n, windowType);
}

ofxFft::ofxFft(int size, fftWindowType windowType)
    : signalSize(size), binSize(size / 2 + 1), window(makeWindow(size, windowType)), signal(size, 0.0f),
      amplitude(binSize, 0.0f), bins(2 * binSize, 0.0f) {
	for (float v : window) windowSum += v;
	cfg = kiss_fftr_alloc(signalSize, 0, nullptr, nullptr);
}

ofxFft::~ofxFft() { kiss_fftr_free(cfg); }

void ofxFft::setSignal(const std::vector<float>& input) {
	// Shorter input is padded with zeros in a temporary copy, which allocates; longer input is
	// read only up to signalSize.
	if (int(input.size()) < signalSize) {
		std::vector<float> padded(input);
		padded.resize(signalSize, 0.0f);
		setSignal(padded.data());
		return;
	}
	setSignal(input.data());
}

void ofxFft::setSignal(const float* input) {
	for (int i = 0; i < signalSize; i++) signal[i] = input[i] * window[i];
	static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "complex bins are float pairs");
	kiss_fftr(cfg, signal.data(), reinterpret_cast<kiss_fft_cpx*>(bins.data()));
	// A zero window sum, as with Bartlett or Hann at size 2 (both samples zero), gives all-zero
	// amplitudes instead of dividing by zero.
	const float scale = windowSum > 0 ? 2.0f / windowSum : 0.0f;
	for (int k = 0; k < binSize; k++) {
		const float re = bins[2 * k], im = bins[2 * k + 1];
		amplitude[k] = std::sqrt(re * re + im * im) * scale;
	}
}
