/*
 * Detects beats. setup sizes the buffers once. Each update reads one spectrum: in album-track mode
 * from the sound player, in live mode the newest FFT block that audioIn handed over. It then
 * measures RMS, averages the three bands and the normalised amplitude, and notifies listeners when
 * a band's mean rises past its threshold or the amplitude falls past ampThresh. In live mode
 * audioIn also passes a stereo copy through a second triple buffer, and audioOut plays it back
 * scaled by outputVolumeMult. destroy closes the streams before it frees their buffers.
 */
#include "BeatDetection.h"

#include <algorithm>
#include <cmath>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"
#include "ofAppRunner.h"
#include "ProgramLog.h"

namespace {

// The samples per analysis block, the stream buffer size and the number of spectrum values read
// from the player.
constexpr int kBlockSize = 512;
constexpr int kRmsWindow = 80;
// The low band (bins[0]) going this long without a beat arms a beat break.
constexpr float kBeatBreakSeconds = 3.0f;

// Appends the newest frames of one channel to a history of history.size() samples, dropping the
// oldest; a block longer than the history keeps only its newest frames.
void pushChannel(std::vector<float>& history, const float* input, int frames, int nChannels, int channel) {
	const int size = int(history.size());
	const int n = std::min(frames, size);
	const int skip = frames - n;
	// Shifts the kept samples left to make room. For a 512-sample history and 256 frames, samples
	// 256 to 511 move to 0 to 255, and the new frames fill 256 to 511. With 1024 frames n is 512,
	// so nothing is shifted and frames 512 to 1023 are kept.
	if (n < size) std::copy(history.begin() + n, history.end(), history.begin());
	// The input is interleaved: frame f of channel c is at f * nChannels + c.
	for (int i = 0; i < n; ++i)
		history[size_t(size - n + i)] = input[size_t(skip + i) * size_t(nChannels) + size_t(channel)];
}

// Rounds halves away from zero and keeps the index inside [0, limit]; NaN counts as 0.
int bandIndex(float value, int limit) {
	const float r = std::round(value);
	// !(r > 0) catches negatives and NaN alike. std::round sends 10.24 to 10 and 0.5 to 1.
	if (!(r > 0.0f)) return 0;
	if (r >= float(limit)) return limit;
	return int(r);
}

} // namespace

BeatDetection::BeatDetection() = default;

BeatDetection::~BeatDetection() {
	if (bSetup) destroy();
}

// Only the first call allocates. bSetup is set afterwards, so loadSettings and update stay no-ops
// until setup has run.
void BeatDetection::setup(Mode newMode) {
	if (!bSetup) {
		mode = newMode;
		bufferSize = kBlockSize;
		signalStore.assign(kBlockSize, 0.0f);
		smoothedStore.assign(kBlockSize, 0.0f);
		signal = signalStore.data();
		smoothed = smoothedStore.data();
		// Only live mode gets an FFT and triple buffers. audioIn and audioOut return early in the
		// other modes.
		if (mode == Mode::LiveInput) allocateLiveBlocks();
		makeBands();
		ampPulse = ampAvg = ampDelta = prevAmpAvg = 0;
	}
	bSetup = true;
	bBeatBreakArmed = false;
}

void BeatDetection::allocateLiveBlocks() {
	// The starting live gain. setFFTInputMult can replace it at any time.
	fftInputMult = 3.0f;
	fft.reset(ofxFft::create(kBlockSize, OF_FFT_WINDOW_TRIANGULAR, OF_FFT_BASIC));
	amplitudeStore.assign(size_t(fft->getBinSize()), 0.0f);
	amplitude = amplitudeStore.data();
	left.assign(kBlockSize, 0.0f);
	right.assign(kBlockSize, 0.0f);
	inSignal.assign(kBlockSize, 0.0f);
	// Gives every block the sizes of the main-thread vectors, because audioIn and takeNewestBlock
	// copy between them with no resizing.
	toUpdate.reset({signalStore, amplitudeStore});
	toOutput.reset({left, right});
}

void BeatDetection::makeBands() {
	// Hex RGB for the low, mid and high bands. The loop index becomes the band's index, which
	// bandBeatCode maps to a code.
	static const int colors[3] = {0xFC1EA7, 0x91FC1E, 0x1EC9FC};
	bins.resize(3);
	for (int i = 0; i < 3; ++i) {
		bins[size_t(i)] = std::make_shared<BinRect>();
		bins[size_t(i)]->index = i;
		bins[size_t(i)]->color.setHex(colors[i], 255);
	}
}

void BeatDetection::loadSettings(std::string file) {
	if (!bSetup) return; // no bands to bind sliders to
	std::string title = mode == Mode::LiveInput ? "Live" : mode == Mode::AlbumTrack ? "Mp3" : "iTunes";
	title += " FFT Settings";
	// Placed 310 px from the window's right edge, 300 by 420.
	panel.setup(title, float(ofGetWidth() - 310), 10, 300, 420, true, false);
	// The defaults are set before the sliders bind to them, and loadSettings(file) runs last, so
	// saved values override the defaults.
	setGuiSettings();
	panel.addDrawableRect("FFT Output", this, 280, 120);
	for (auto& bin : bins) {
		panel.addSlider(bin->start);
		panel.addSlider(bin->end);
		panel.addSlider(bin->thresh);
	}
	panel.addSlider(ampThresh);
	panel.loadSettings(file);
}

void BeatDetection::setGuiSettings() {
	if (bins.size() < 3) return;
	BinRect& low = *bins[0];
	BinRect& mid = *bins[1];
	BinRect& high = *bins[2];
	using D = BeatDetectionDefaults;
	low.thresh.set("lowBinThresh", D::bands[0].thresh, 0.0f, 0.3f);
	mid.thresh.set("midBinThresh", D::bands[1].thresh, 0.0f, 0.3f);
	high.thresh.set("hiBinThresh", D::bands[2].thresh, 0.0f, 0.3f);
	ampThresh.set("ampThresh", D::ampThresh, 0.0f, 0.4f);
	// The set calls above restore the defaults first, so repeated calls never compound the
	// scaling. For example, the low threshold becomes 0.183336 × 0.3, about 0.055.
	if (mode == Mode::LiveInput) {
		for (auto& bin : bins) bin->thresh = bin->thresh.get() * D::liveThreshScale;
		ampThresh = ampThresh.get() * D::liveAmpThreshScale;
	}
	low.start.set("lowBinStart", D::bands[0].start, 0.0f, 0.02f);
	low.end.set("lowBinEnd", D::bands[0].end, 0.0f, 0.08f);
	mid.start.set("midBinStart", D::bands[1].start, 0.0f, 0.1f);
	mid.end.set("midBinEnd", D::bands[1].end, 0.01f, 0.3f);
	high.start.set("hiBinStart", D::bands[2].start, 0.05f, 0.4f);
	high.end.set("hiBinEnd", D::bands[2].end, 0.1f, 1.0f);
}

void BeatDetection::takeNewestBlock() {
	// The gain is applied to a fresh copy on every update: scaling the kept block in place would
	// multiply a block that no callback replaced since the last update once more, and the jump
	// would read as a beat.
	toUpdate.take();
	const AnalysisBlock& block = toUpdate.front();
	std::copy(block.amplitude.begin(), block.amplitude.end(), amplitudeStore.begin());
	std::copy(block.signal.begin(), block.signal.end(), signalStore.begin());
}

void BeatDetection::update(float dt) {
	if (!bSetup) return;
	panel.update();
	// Decays tuned for 60 frames per second: the drawn peaks, then the band and amplitude pulses.
	const double peakDecay = 1.0 + double(dt) * -0.01 * 60.0;
	const double pulseDecay = 1.0 + double(dt) * -0.02 * 60.0;
	float* values = mode == Mode::AlbumTrack  ? readTrackSpectrum()
	                : mode == Mode::LiveInput ? readLiveBlock(peakDecay)
	                                          : signal; // ITunes: no source, the zeros of setup
	// In live mode signal holds the channel-0 samples. In album-track mode it is the spectrum, so
	// rms there is taken over the top 80 spectrum values.
	measureRms();
	if (mode == Mode::AlbumTrack) holdTrackPeaks(peakDecay);
	detectBandBeats(values, pulseDecay);
	detectAmplitudeDrop(values, pulseDecay);
}

float* BeatDetection::readTrackSpectrum() {
	// A null spectrum falls back on signalStore, and the clamp below then writes into whichever
	// buffer was returned.
	float* spectrum = spectrumSource ? spectrumSource(kBlockSize) : ofSoundGetSpectrum(kBlockSize);
	signal = spectrum ? spectrum : signalStore.data();
	for (int i = 0; i < kBlockSize; ++i) signal[i] = std::min(signal[i], 1.0f);
	return signal;
}

float* BeatDetection::readLiveBlock(double peakDecay) {
	inStream.reportXruns();
	outStream.reportXruns();
	takeNewestBlock();
	const float gain = fftInputMult;
	const int n = int(amplitudeStore.size());
	for (int i = 0; i < n; ++i) {
		// Order matters: the peak decays first and is then raised to the clamped amplitude, so a
		// fresh peak is never decayed in the frame it appears.
		amplitude[i] *= gain;
		smoothed[i] = float(smoothed[i] * peakDecay);
		amplitude[i] = std::min(amplitude[i], 1.0f);
		if (amplitude[i] > smoothed[i]) smoothed[i] = amplitude[i];
		smoothed[i] = std::min(smoothed[i], 1.0f);
	}
	return amplitude;
}

void BeatDetection::measureRms() {
	double sum = 0;
	for (int i = bufferSize - kRmsWindow; i < bufferSize; ++i) sum += double(signal[i]) * signal[i];
	rms = float(std::sqrt(sum / kRmsWindow));
	// An exponential average. With a steady rms of 1 from zero, smoothRms goes 0.2, 0.36, 0.488.
	smoothRms = 0.8f * smoothRms + 0.2f * rms;
}

void BeatDetection::holdTrackPeaks(double peakDecay) {
	for (int i = 0; i < kBlockSize; ++i) {
		smoothed[i] = float(smoothed[i] * peakDecay);
		if (signal[i] > smoothed[i]) smoothed[i] = signal[i];
	}
}

void BeatDetection::detectBandBeats(float* values, double pulseDecay) {
	// Checked before the bands run, so the first low beat after a 3-second gap reports the break.
	if (ofGetElapsedTimef() - bins[0]->lastBeatTime > kBeatBreakSeconds) bBeatBreakArmed = true;

	for (auto& bin : bins) bin->avg = getAvg(bin->start, bin->end, values, false);

	for (auto& bin : bins) {
		bin->rms = rms;
		bin->smoothRms = smoothRms;
		// Only rises count. If prevAvg is 0.1 and avg is 0.3, delta is 0.2, which passes the
		// default low threshold of 0.183 and makes a beat.
		bin->delta = std::max(0.0f, bin->avg - bin->prevAvg);
		bin->pulse = float(bin->pulse * pulseDecay);
		if (bin->delta > bin->thresh) {
			bin->pulse = 1;
			bin->beatCount += 1;
			const BeatCode code = bandBeatCode(bin->index);
			// The beat break is notified before the low-band beat that triggered it.
			if (code == BeatCode::LowBand && bBeatBreakArmed) {
				ProgramLog() << "Beat Break!";
				notify(BeatCode::BeatBreak, bin.get());
				bBeatBreakArmed = false;
			}
			// Set for every band, but only bins[0]'s time is checked for arming.
			bin->lastBeatTime = ofGetElapsedTimef();
			notify(code, bin.get());
		}
		bin->prevAvg = bin->avg;
	}
}

void BeatDetection::detectAmplitudeDrop(float* values, double pulseDecay) {
	// bandRange caps end at 1, so 512 and 1 both mean the whole spectrum. The average is
	// normalised by its peak.
	ampAvg = getAvg(0, mode == Mode::AlbumTrack ? 512.0f : 1.0f, values, true);
	// An event fires on a fall: the previous average minus the current one must exceed ampThresh.
	ampDelta = prevAmpAvg - ampAvg;
	if (ampDelta > ampThresh) {
		ampPulse = 1;
		notify(BeatCode::Amplitude, nullptr);
	}
	if (ampPulse > 0) ampPulse = float(ampPulse * pulseDecay);
	prevAmpAvg = ampAvg;
}

void BeatDetection::notify(BeatCode code, const BinRect* band) {
	// By index: a listener may add another while it is being called.
	for (size_t i = 0; i < listeners.size(); ++i) {
		if (listeners[i]) listeners[i]->beatEvent(code, band);
	}
}

int BeatDetection::bandSize() const {
	// In live mode this is the FFT bin count minus 2, capped at bufferSize. Without an FFT it is
	// 0, so getAvg returns 0.
	if (mode == Mode::LiveInput) return fft ? std::min(fft->getBinSize() - 2, bufferSize) : 0;
	return bufferSize;
}

float BeatDetection::getAvg(float start, float end, float* values, bool normalize, int) {
	const int n = bandSize();
	if (!values || n <= 0) return 0;
	const auto [i0, i1] = bandRange(start, end, n);
	if (i1 <= i0) return 0;

	float scale = 1.0f;
	// Divides by the band's peak. For values 0.2 and 0.4 the peak is 0.4, and the mean becomes
	// (0.5 + 1) / 2 = 0.75.
	if (normalize) {
		float peak = 0;
		for (int i = i0; i < i1; ++i) peak = std::max(peak, values[i]);
		if (peak > 0) scale = 1.0f / peak;
	}
	float sum = 0;
	for (int i = i0; i < i1; ++i) sum += values[i] * scale;
	return ofClamp(sum / float(i1 - i0), 0.0f, 1.0f);
}

// With n = 512 the defaults give low [0, 10), mid [10, 67) (10.29 and 66.56 rounded) and high [67,
// 113).
std::pair<int, int> BeatDetection::bandRange(float start, float end, int n) {
	// Settings are used as loaded, so absurd edges must still stay inside the array.
	return {bandIndex(float(n) * start, n), bandIndex(float(n) * std::min(end, 1.0f), n)};
}

// The mean of the band pulses, each of which is 1 just after a beat and decays from there.
float BeatDetection::getAvgBinEnergy() const {
	if (bins.empty()) return 0;
	float sum = 0;
	for (const auto& bin : bins) sum += bin->pulse;
	return sum / float(bins.size());
}

void BeatDetection::addListener(BeatListener* listener) {
	// A null listener is dropped. A listener added twice is called twice.
	if (listener) listeners.push_back(listener);
}

void BeatDetection::destroy() {
	// Both streams stop before the buffers their callbacks use are freed.
	inStream.stop();
	inStream.close();
	outStream.close();
	outStream.setOutput(nullptr);
	bInputOpen = bOutputOpen = false;
	bins.clear();
	fft.reset();
	signal = smoothed = amplitude = nullptr;
	signalStore.clear();
	smoothedStore.clear();
	amplitudeStore.clear();
	// After this, setup allocates everything anew.
	bSetup = false;
}

// ---- audio streams ----

std::vector<SoundDeviceInfo> BeatDetection::getDevices() {
	std::vector<SoundDeviceInfo> devices;
	// A temporary stream, used only to read the device list.
	ofSoundStream stream;
	for (const ofSoundDevice& d : stream.getDeviceList())
		devices.push_back({d.name, d.outputChannels, d.inputChannels, d.deviceID, d.isDefaultInput, d.isDefaultOutput});
	return devices;
}

void BeatDetection::setInputDevice(std::string name, int sampleRate) {
	const int id = inStream.findDeviceID(name);
	// An unknown name leaves the current input as it was.
	if (id >= 0) setInputDevice(id, sampleRate);
}

void BeatDetection::setInputDevice(int deviceID, int sampleRate) {
	if (bInputOpen) {
		inStream.close();
		bInputOpen = false;
	}
	// A negative ID only closes the input; closeInputDevice relies on this.
	if (bSetup && deviceID >= 0) {
		ProgramLog() << "----- ** -- BeatDetection :: setInputDevice : device " << deviceID
		             << " sample rate: " << sampleRate;
		inStream.setDeviceID(deviceID);
		inStream.setInput(this);
		(void)inStream.setup(0, 2, sampleRate, bufferSize, 4); // the stream layer reports a failure
	}
	bInputOpen = true;
}

void BeatDetection::setOutputDevice(std::string name, int sampleRate, int channels) {
	const int id = outStream.findDeviceID(name);
	if (id >= 0) {
		std::string deviceName;
		for (const ofSoundDevice& d : outStream.getDeviceList()) {
			if (d.deviceID == id) deviceName = d.name;
		}
		ProgramLog() << "BeatDetection :: setOutputDevice : " << id << " name: " << deviceName;
	}
	// Unlike the input, an unknown name gives -1 here, which closes the output.
	setOutputDevice(id, sampleRate, channels);
}

void BeatDetection::setOutputDevice(int deviceID, int sampleRate, int channels) {
	if (bOutputOpen) {
		outStream.close();
		outStream.setOutput(nullptr);
	}
	bOutputOpen = false;
	if (!bSetup || deviceID < 0) return;
	outStream.setDeviceID(deviceID);
	outStream.setOutput(this);
	ProgramLog() << "BeatDetection :: setOutputDevice : channels = " << channels << " rate = " << sampleRate;
	(void)outStream.setup(channels, 0, sampleRate, bufferSize, 4); // the stream layer reports a failure
	bOutputOpen = true; // also after a failure: the next choice closes it first
}

void BeatDetection::audioIn(float* input, int frames, int nChannels) {
	if (!bSetup || mode != Mode::LiveInput || !input || frames <= 0 || nChannels <= 0) return;
	// Wait-free and without allocation: every vector here was sized in setup().
	pushChannel(inSignal, input, frames, nChannels, 0);
	// A sliding window over the last 512 samples. With 256-frame callbacks, each FFT overlaps the
	// previous one by half.
	fft->setSignal(inSignal.data());
	AnalysisBlock& analysis = toUpdate.back();
	std::copy(inSignal.begin(), inSignal.end(), analysis.signal.begin());
	std::copy(fft->getAmplitude(), fft->getAmplitude() + analysis.amplitude.size(), analysis.amplitude.begin());
	// Written into the back slot and then published, so update only ever sees complete blocks.
	toUpdate.publish();

	pushChannel(left, input, frames, nChannels, 0);
	// Mono input is copied to both channels.
	pushChannel(right, input, frames, nChannels, nChannels >= 2 ? 1 : 0);
	StereoBlock& stereo = toOutput.back();
	std::copy(left.begin(), left.end(), stereo.left.begin());
	std::copy(right.begin(), right.end(), stereo.right.begin());
	toOutput.publish();
}

void BeatDetection::audioOut(float* output, int frames, int nChannels) {
	if (!bSetup || mode != Mode::LiveInput || !output || frames <= 0 || nChannels <= 0) return;
	const float gain = outputVolumeMult;
	toOutput.take();
	const StereoBlock& block = toOutput.front();
	// Frames past the block and channels past the second are filled with silence. For example,
	// with 4 channels, channels 2 and 3 are zero.
	const int n = std::min(frames, int(block.left.size()));
	for (int i = 0; i < frames; ++i) {
		for (int c = 0; c < nChannels; ++c) {
			float v = 0;
			if (i < n && c < 2) v = (c == 0 ? block.left[size_t(i)] : block.right[size_t(i)]) * gain;
			output[size_t(i) * size_t(nChannels) + size_t(c)] = v;
		}
	}
}

// ---- the "FFT Output" view ----

void BeatDetection::draw(float x, float y) { draw(x, y, getWidth(), getHeight()); }

void BeatDetection::draw(float x, float y, float w, float h) {
	// The bottom 20 px hold a 10 px row of band cells and a 10 px amplitude bar.
	const float H = h - 20;
	ofPushStyle();
	ofFill();
	ofSetColor(100);
	ofRect(x, y, w, h);
	ofSetColor(255);
	ofRect(x, y, w, H);
	if (!bSetup) {
		ofPopStyle();
		return;
	}

	ofEnableAlphaBlending();
	for (const auto& bin : bins) {
		// The band edges map directly onto the width, as fractions of the whole spectrum.
		const float x0 = x + bin->start * w;
		const float x1 = x + bin->end * w;
		ofSetColor(bin->color, 100);
		ofRect(x0, y, x1 - x0, H);
		// The faint fill marks the band's range. The overlay's alpha follows its pulse, so it
		// flashes on a beat and fades.
		ofSetColor(bin->color, int(bin->pulse * 255));
		ofRect(x0, y, x1 - x0, H);
	}

	// Three cells of equal width, one per band, whatever the bands' ranges.
	const float cell = w / 3;
	for (size_t i = 0; i < bins.size(); ++i) {
		ofSetColor(bins[i]->color, int(bins[i]->pulse * 255));
		ofRect(x + float(i) * cell, y + H, cell, 10);
	}
	ofSetColor(200, 200, 200, 255);
	ofLine(x + cell, y + H, x + cell, y + H + 10);
	ofLine(x + 2 * cell, y + H, x + 2 * cell, y + H + 10);

	ofSetColor(210, 225, 36, int(255 * ampPulse));
	ofRect(x, y + H + 10, w, 10);

	// Live mode draws the scaled FFT amplitudes. The other modes draw the 512 spectrum values.
	const int n = mode == Mode::LiveInput ? int(amplitudeStore.size()) : kBlockSize;
	const float* values = mode == Mode::LiveInput ? amplitude : signal;
	ofNoFill();
	if (values && n > 1) {
		ofSetColor(0);
		ofBeginShape();
		for (int i = 0; i < n; ++i) ofVertex(ofMap(float(i), 0, float(n - 1), x, x + w), y + H - values[i] * H);
		ofEndShape(false);

		ofSetColor(252, 30, 234, 100);
		ofBeginShape();
		for (int i = 0; i < n; ++i) ofVertex(ofMap(float(i), 0, float(n - 1), x, x + w), y + H - smoothed[i] * H);
		ofEndShape(false);
	}
	ofSetColor(252, 30, 234, 100);
	ofRect(x, y, ampAvg, 30);
	ofPopStyle();
}
