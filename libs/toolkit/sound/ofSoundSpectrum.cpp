/*
 * Turns 2n time samples into n magnitudes through a Hann-windowed real FFT, then folds them into
 * the requested bands on a log scale. The plan, window and buffers are rebuilt only when n
 * changes.
 */
#include "ofSoundSpectrum.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>

ofSoundSpectrum::~ofSoundSpectrum() { kiss_fftr_free(cfg); }

void ofSoundSpectrum::prepare(int n) {
	if (n == size) return;
	kiss_fftr_free(cfg);
	size = n;
	const int length = 2 * n;
	cfg = kiss_fftr_alloc(length, 0, nullptr, nullptr);
	window.resize(length);
	windowSum = 0;
	for (int i = 0; i < length; i++) {
		window[i] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * i / (length - 1))));
		windowSum += window[i];
	}
	buffer.assign(length, 0.0f);
	// For 2n real inputs, kiss_fftr gives n + 1 complex bins, stored as float pairs.
	bins.assign(2 * (n + 1), 0.0f);
}

void ofSoundSpectrum::analyse(const float* samples, int n, float* raw) {
	if (n <= 0) return;
	prepare(n);
	for (int i = 0; i < 2 * n; i++) buffer[i] = samples[i] * window[i];
	static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "complex bins are float pairs");
	kiss_fftr(cfg, buffer.data(), reinterpret_cast<kiss_fft_cpx*>(bins.data()));
	// Dividing by the window's sum undoes its gain; the factor 2 restores a sine's energy split
	// between positive and negative frequencies.
	const float scale = 2.0f / windowSum;
	for (int k = 0; k < n; k++) {
		const float re = bins[2 * k], im = bins[2 * k + 1];
		const float m = std::sqrt(re * re + im * im) * scale;
		raw[k] = std::isfinite(m) ? std::clamp(m, 0.0f, 1.0f) : 0.0f;
	}
}

void ofSoundSpectrum::reduce(const float* raw, int n, int nBands, float* out) {
	if (nBands <= 0) return;
	std::fill(out, out + nBands, 0.0f);
	if (n == nBands) {
		for (int i = 0; i < n; i++) out[i] = 20.0f * std::log10(1.0f + raw[i]);
		return;
	}
	const float step = float(n) / float(nBands);
	int band = 0;
	for (int i = 0; i < n && band < nBands; i++) {
		const float v = 20.0f * std::log10(1.0f + raw[i]);
		const float edge = float(band + 1) * step;
		if (float(i) >= edge) {
			// A value that crosses a band edge is split. With step 1.28, i = 2 gives f = 0.28,
			// which goes to band 0, and the remaining 0.72 goes to band 1.
			const float f = edge - float(i - 1);
			out[band] += f * v;
			band++;
			if (band < nBands) out[band] += (1.0f - f) * v;
		} else {
			out[band] += v;
		}
	}
	// Dividing by step turns the sums into averages, each clamped to 1.
	for (int b = 0; b < nBands; b++) out[b] = std::min(out[b] / step, 1.0f);
}
