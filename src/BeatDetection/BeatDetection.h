#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BeatListener.h"
#include "BinRect.h"
#include "SoundDeviceInfo.h"
#include "TripleBuffer.h"
#include "ofBaseDraws.h"
#include "ofBaseSoundInput.h"
#include "ofBaseSoundOutput.h"
#include "ofParameter.h"
#include "ofSoundStream.h"
#include "ofxControlPanel.h"
#include "ofxFft.h"

// The detector's default tuning, the one place every other user reads it from: band edges as
// fractions of the spectrum, the rise of a band's mean that makes a beat, and the fall of the
// normalised amplitude that makes an amplitude event. The live detector reads FFT amplitudes, which
// rise less than the player's spectrum, so it scales the thresholds down.
struct BeatDetectionDefaults {
	struct Band {
		float start, end, thresh;
	};
	static constexpr Band bands[3] = {
	        {0.0f, 0.02f, 0.183336f},     // low
	        {0.0201f, 0.13f, 0.122225f},  // mid
	        {0.13001f, 0.22f, 0.0500029f} // high
	};
	static constexpr float ampThresh = 0.0277807f;
	static constexpr float liveThreshScale = 0.3f;
	static constexpr float liveAmpThreshScale = 0.6f;
};

// Turns a spectrum into beats of three bands (codes 0-2), beat breaks (3) and amplitude events (4).
// Mode::LiveInput analyses live input: the input stream's callback (audio thread) hands the newest block and
// its FFT amplitudes to update(), and the newest stereo block to the output stream's callback, each
// through a triple buffer, so no callback ever waits for another thread. Mode::AlbumTrack reads the sound
// player's spectrum in update(). update(), draw() and the listeners run on the main thread.
class BeatDetection : public ofBaseDraws, public ofBaseSoundInput, public ofBaseSoundOutput {
public:
	// The program passes the names; the beat-accuracy benchmark keeps a mode as its number in its
	// records and converts it back. ITunes has a panel title and nothing else: it reads no spectrum,
	// so it never beats.
	enum class Mode : int { LiveInput = 0, AlbumTrack = 1, ITunes = 2 };

	// Where the album-track mode reads its spectrum; the default is ofSoundGetSpectrum.
	using SpectrumSource = std::function<float*(int nBands)>;

	BeatDetection();
	virtual ~BeatDetection();
	BeatDetection(const BeatDetection&) = delete;
	BeatDetection& operator=(const BeatDetection&) = delete;

	using ofBaseDraws::draw;
	void draw(float x, float y) override;
	void draw(float x, float y, float w, float h) override;
	float getHeight() override { return 200; }
	float getWidth() override { return 200; }

	using ofBaseSoundInput::audioIn;
	using ofBaseSoundOutput::audioOut;
	void audioIn(float* input, int bufferSize, int nChannels) override;
	void audioOut(float* output, int bufferSize, int nChannels) override;

	// Once; later calls only reset the beat break.
	void setup(Mode mode);
	void loadSettings(std::string file);
	void setGuiSettings();
	void update(float dt);
	float getAvg(float start, float end, float* values, bool normalize, int unused = 0);
	float getAvgBinEnergy() const;
	void addListener(BeatListener* listener);
	void destroy();

	static std::vector<SoundDeviceInfo> getDevices();
	void setInputDevice(std::string name, int sampleRate);
	void setInputDevice(int deviceID, int sampleRate);
	void setOutputDevice(std::string name, int sampleRate, int channels);
	void setOutputDevice(int deviceID, int sampleRate, int channels);
	void setFFTInputMult(float gain) { fftInputMult = gain; }
	void setOutputVolumeMult(float gain) { outputVolumeMult = gain; }

	void setSpectrumSource(SpectrumSource source) { spectrumSource = std::move(source); }

	bool bSetup = false;
	ofSoundStream inStream;
	ofSoundStream outStream;
	Mode mode = Mode::AlbumTrack;
	int bufferSize = 0;
	float* signal = nullptr;     // live: channel 0 of the newest block; album track: the player's spectrum
	float* smoothed = nullptr;   // peak-hold copy of the spectrum, drawn only
	std::unique_ptr<ofxFft> fft; // live only; used on the input stream's thread only
	float* amplitude = nullptr;  // live: FFT amplitudes of the newest block times fftInputMult
	std::vector<std::shared_ptr<BinRect>> bins;
	float ampAvg = 0;
	float ampPulse = 0;
	float prevAmpAvg = 0;
	float ampDelta = 0;
	ofParameter<float> ampThresh;
	bool bBeatBreakArmed = false;
	ofxControlPanel panel;
	std::vector<BeatListener*> listeners;
	float rms = 0;
	float smoothRms = 0;
	bool bInputOpen = false;
	bool bOutputOpen = false;
	// Written by the main thread and the volume listener, read by update() and the output stream.
	std::atomic<float> fftInputMult{1.0f};
	std::atomic<float> outputVolumeMult{1.0f};
	// Both channels of the newest 512 input frames; the input stream's thread only.
	std::vector<float> left, right;

	// [first, end) of the spectrum indices that a band from start to end (fractions) averages over,
	// in a spectrum of n values; absurd edges stay inside it.
	static std::pair<int, int> bandRange(float start, float end, int n);

private:
	void allocateLiveBlocks();
	void makeBands();

	// The steps of update, in order.
	float* readTrackSpectrum();
	float* readLiveBlock(double peakDecay);
	void takeNewestBlock();
	void measureRms();
	void holdTrackPeaks(double peakDecay);
	void detectBandBeats(float* values, double pulseDecay);
	void detectAmplitudeDrop(float* values, double pulseDecay);

	void notify(BeatCode code, const BinRect* band);
	int bandSize() const;

	SpectrumSource spectrumSource;

	// Main-thread storage behind signal, smoothed and amplitude.
	std::vector<float> signalStore, smoothedStore, amplitudeStore;

	// Input-stream thread only: the newest 512 samples of channel 0.
	std::vector<float> inSignal;

	// From the input stream to update(): channel 0 and its FFT amplitudes.
	struct AnalysisBlock {
		std::vector<float> signal, amplitude;
	};
	TripleBuffer<AnalysisBlock> toUpdate;
	// From the input stream to the output stream: both channels.
	struct StereoBlock {
		std::vector<float> left, right;
	};
	TripleBuffer<StereoBlock> toOutput;
};
