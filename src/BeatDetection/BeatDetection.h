#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BeatListener.h"
#include "BinRect.h"
#include "SoundDeviceInfo.h"
#include "ofBaseDraws.h"
#include "ofBaseSoundInput.h"
#include "ofBaseSoundOutput.h"
#include "ofParameter.h"
#include "ofSoundStream.h"
#include "ofxControlPanel.h"
#include "ofxFft.h"

// Turns a spectrum into beats of three bands (codes 0-2), beat breaks (3) and amplitude events (4).
// Mode 0 analyses live input: the input stream's callback (audio thread) keeps the newest block and
// its FFT amplitudes, and update() takes them over under a lock. Mode 1 reads the sound player's
// spectrum in update(). update(), draw() and the listeners run on the main thread.
class BeatDetection : public ofBaseDraws, public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    // Where mode 1 reads its spectrum; the default is ofSoundGetSpectrum.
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

    void setup(int mode);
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
    int mode = 1;
    int bufferSize = 0;
    float* signal = nullptr;     // mode 0: channel 0 of the newest block; mode 1: the player's spectrum
    float* smoothed = nullptr;   // peak-hold copy of the spectrum, drawn only
    std::unique_ptr<ofxFft> fft;  // mode 0; used on the input stream's thread only
    float* amplitude = nullptr;  // mode 0: FFT amplitudes of the newest block times fftInputMult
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
    // Both channels of the newest input block; shared with the output stream under blockMutex.
    std::vector<float> left, right;

private:
    void takeNewestBlock();
    void notify(int code, const BinRect* band);
    int bandSize() const;

    SpectrumSource spectrumSource;

    // Main-thread storage behind signal, smoothed and amplitude.
    std::vector<float> signalStore, smoothedStore, amplitudeStore;

    // Input-stream thread only: the newest 512 samples of channel 0.
    std::vector<float> inSignal;

    // Hand-off from the input stream to update() and to the output stream.
    std::mutex blockMutex;
    std::vector<float> sharedSignal, sharedAmplitude;
};
