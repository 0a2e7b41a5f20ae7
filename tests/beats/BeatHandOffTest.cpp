// The input callback, the pass-through callback and the main thread run at once, as they do with
// live input: update(), the gains and both callbacks share the newest block safely.
#include "BeatTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST(LiveHandOff, CallbacksAndUpdateRunConcurrently) {
    BeatDetection det;
    det.setup(0);
    std::atomic<bool> done{false};

    std::thread input([&] {
        std::vector<float> block(1024);
        for (int n = 0; !done; ++n) {
            for (int f = 0; f < 512; ++f) block[size_t(2 * f)] = block[size_t(2 * f + 1)] = float(std::sin(0.05 * (f + n * 512)));
            det.audioIn(block.data(), 512, 2);
        }
    });
    std::thread output([&] {
        std::vector<float> block(1024);
        while (!done) det.audioOut(block.data(), 512, 2);
    });

    for (int i = 0; i < 2000; ++i) {
        det.setFFTInputMult(float(i % 4));
        det.setOutputVolumeMult(float(i % 3) / 2);
        det.update(1.0f / 60);
    }
    done = true;
    input.join();
    output.join();

    for (int i = 0; i < 257; ++i) {
        ASSERT_TRUE(std::isfinite(det.amplitude[i]));
        ASSERT_LE(det.amplitude[i], 1.0f);
    }
    EXPECT_TRUE(std::isfinite(det.rms));
}
