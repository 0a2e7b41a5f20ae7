/*
 * Checks the ofxFft transform by building a sine centred on a chosen bin, feeding it with
 * setSignal and reading getAmplitude. A helper finds the loudest bin in the result. The tests
 * expect a 512-sample transform to have 257 bins. They expect the sine's amplitude to read back
 * within 2% in its own bin under each window, a later silent signal to leave every bin at exactly
 * zero, and odd or tiny sizes to become an even size of at least 2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ofxFft.h"

namespace {

// Sample i is amp x sin(2 pi x bin x i / n), so exactly `bin` whole cycles fit in n samples. With
// n = 512 and bin 32, one cycle spans 16 samples and the energy lands on a single bin.
std::vector<float> sineAtBin(int n, double bin, float amp) {
	std::vector<float> s(n);
	for (int i = 0; i < n; i++) s[i] = amp * float(std::sin(2.0 * M_PI * bin * i / n));
	return s;
}

// Starts from bin 0 and replaces it only on a strictly larger value, so ties keep the lowest index
// and an all-equal spectrum returns 0.
int peakBin(const ofxFft& fft, const float* amp) {
	int best = 0;
	for (int k = 1; k < fft.getBinSize(); k++) {
		if (amp[k] > amp[best]) best = k;
	}
	return best;
}

} // namespace

TEST(OfxFft, CreatesTheLiveDetectorsTransform) {
	std::unique_ptr<ofxFft> fft(ofxFft::create(512, OF_FFT_WINDOW_TRIANGULAR, OF_FFT_BASIC));
	EXPECT_EQ(fft->getSignalSize(), 512);
	// DC through Nyquist: 512 / 2 + 1 = 257.
	EXPECT_EQ(fft->getBinSize(), 257);
	// Triangular window 1 - |2n/(N-1) - 1|: its sum is N/2 - N/(2(N-1)).
	EXPECT_NEAR(fft->getWindowSum(), 256.0f - 256.0f / 511.0f, 1e-3f);
}

// Amplitude = magnitude x 2 / window sum: a sine of amplitude A centred on a bin
// reads A there with any window, and the peak lands in its bin.
TEST(OfxFft, SineReadsItsAmplitudeInItsBin) {
	struct Case {
		fftWindowType window;
		int bin;
		float amp;
	};
	const Case cases[] = {
	        {OF_FFT_WINDOW_RECTANGULAR, 32, 1.0f}, {OF_FFT_WINDOW_TRIANGULAR, 32, 0.5f},
	        {OF_FFT_WINDOW_TRIANGULAR, 5, 0.25f},  {OF_FFT_WINDOW_HANN, 100, 0.8f},
	        {OF_FFT_WINDOW_HAMMING, 200, 0.3f},    {OF_FFT_WINDOW_SINE, 60, 1.0f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "window " << c.window << " bin " << c.bin);
		std::unique_ptr<ofxFft> fft(ofxFft::create(512, c.window));
		fft->setSignal(sineAtBin(512, c.bin, c.amp));
		const float* amp = fft->getAmplitude();
		EXPECT_EQ(peakBin(*fft, amp), c.bin);
		// The tolerance scales with the expected amplitude: for 0.25 at bin 5 the reading must lie
		// between 0.245 and 0.255.
		EXPECT_NEAR(amp[c.bin], c.amp, 0.02f * c.amp);
		EXPECT_LT(amp[c.bin + 10], 0.01f * c.amp + 1e-4f); // leakage stays near the peak
	}
}

TEST(OfxFft, SilenceGivesZeroAndResultsDoNotAccumulate) {
	std::unique_ptr<ofxFft> fft(ofxFft::create(512, OF_FFT_WINDOW_TRIANGULAR));
	fft->setSignal(sineAtBin(512, 40, 1.0f));
	fft->setSignal(std::vector<float>(512, 0.0f));
	// Exact zero in every bin shows that nothing from the earlier sine carries into the next
	// result; ASSERT stops at the first bin that fails and prints its index.
	for (int k = 0; k < fft->getBinSize(); k++) ASSERT_EQ(fft->getAmplitude()[k], 0.0f) << k;
}

TEST(OfxFft, OddOrTinySizesAreMadeEven) {
	// 511 is odd, 0 and -4 are not sizes, and 1 is below 2; the test demands only an even size of
	// at least 2, not which one.
	for (int asked : {511, 0, -4, 1}) {
		std::unique_ptr<ofxFft> fft(ofxFft::create(asked, OF_FFT_WINDOW_HANN));
		EXPECT_GE(fft->getSignalSize(), 2);
		EXPECT_EQ(fft->getSignalSize() % 2, 0);
		EXPECT_EQ(fft->getBinSize(), fft->getSignalSize() / 2 + 1);
		fft->setSignal(std::vector<float>(fft->getSignalSize(), 0.5f));
		// A constant 0.5 puts all its energy in bin 0, which must still be a finite number.
		EXPECT_TRUE(std::isfinite(fft->getAmplitude()[0]));
	}
}
