#pragma once
// Real FFT of a fixed-size signal with a chosen window, giving the amplitude of
// each bin (magnitude x 2 / window sum, so a full-scale sine reads about 1).
#include <vector>

enum fftWindowType {
	OF_FFT_WINDOW_RECTANGULAR,
	OF_FFT_WINDOW_BARTLETT,
	OF_FFT_WINDOW_HANN,
	OF_FFT_WINDOW_HAMMING,
	OF_FFT_WINDOW_SINE
};
// The triangular window is Bartlett's.
constexpr fftWindowType OF_FFT_WINDOW_TRIANGULAR = OF_FFT_WINDOW_BARTLETT;

enum fftImplementation {
	OF_FFT_BASIC // kissfft
};

struct kiss_fftr_state;

class ofxFft {
public:
	// Caller owns the result (delete it). signalSize must be even and >= 2.
	static ofxFft* create(int signalSize = 512, fftWindowType windowType = OF_FFT_WINDOW_HAMMING,
	                      fftImplementation implementation = OF_FFT_BASIC);
	virtual ~ofxFft();

	ofxFft(const ofxFft&) = delete;
	ofxFft& operator=(const ofxFft&) = delete;

	// Copies getSignalSize() samples, windows them and transforms. Allocates nothing.
	void setSignal(const float* signal);
	void setSignal(const std::vector<float>& signal);

	int getSignalSize() const { return signalSize; }
	int getBinSize() const { return binSize; } // signalSize / 2 + 1
	float* getAmplitude() { return amplitude.data(); }
	const float* getSignal() const { return signal.data(); } // the windowed input
	float getWindowSum() const { return windowSum; }

protected:
	ofxFft(int signalSize, fftWindowType windowType);

private:
	int signalSize;
	int binSize;
	std::vector<float> window;
	float windowSum = 0;
	std::vector<float> signal;
	std::vector<float> amplitude;
	std::vector<float> bins; // interleaved re, im; kept so setSignal never allocates (audio thread)
	kiss_fftr_state* cfg = nullptr;
};
