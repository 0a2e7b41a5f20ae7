// The input callback, the pass-through callback and the main thread run at once, as they do with
// live input: update(), the gains and both callbacks share the newest block safely. The triple
// buffer behind that hand-off on its own.
#include "BeatTestSupport.h"
#include "TripleBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

TEST(LiveHandOff, CallbacksAndUpdateRunConcurrently) {
	BeatDetection det;
	det.setup(BeatDetection::Mode::LiveInput);
	std::atomic<bool> done{false};

	std::thread input([&] {
		std::vector<float> block(1024);
		for (int n = 0; !done; ++n) {
			for (int f = 0; f < 512; ++f)
				block[size_t(2 * f)] = block[size_t(2 * f + 1)] = float(std::sin(0.05 * (f + n * 512)));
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

TEST(TripleBufferHandOff, TheReaderGetsTheNewestPublishedValueOnce) {
	TripleBuffer<int> buffer;
	buffer.reset(0);
	// Each step: values the writer publishes, then whether a take finds something and what it reads.
	struct Step {
		std::vector<int> published;
		bool taken;
		int front;
	};
	const Step steps[] = {
	        {{}, false, 0},                       // nothing published yet: the reset value
	        {{1}, true, 1},       {{}, false, 1}, // nothing new: the reader keeps what it has
	        {{2, 3, 4}, true, 4},                 // values the reader missed are replaced by newer ones
	        {{5}, true, 5},
	};
	for (const Step& s : steps) {
		for (int v : s.published) {
			buffer.back() = v;
			buffer.publish();
		}
		EXPECT_EQ(buffer.take(), s.taken);
		EXPECT_EQ(buffer.front(), s.front);
	}
}

TEST(TripleBufferHandOff, TheWriterNeverWaitsAndTheReaderNeverSeesAHalfWrittenBlock) {
	// Every value of a block carries its sequence number: a block mixed from two writes shows.
	using Block = std::vector<int>;
	TripleBuffer<Block> buffer;
	buffer.reset(Block(512, 0));
	constexpr int kBlocks = 20000;

	auto write = [&](int from, int to) {
		for (int n = from; n <= to; ++n) {
			Block& b = buffer.back();
			std::fill(b.begin(), b.end(), n);
			buffer.publish();
		}
	};

	// The reader holds on to the block it has while the writer publishes all of its blocks: a writer
	// that waited for the reader would never finish.
	ASSERT_FALSE(buffer.take());
	std::thread(write, 1, kBlocks).join();
	ASSERT_TRUE(buffer.take());
	EXPECT_EQ(buffer.front(), Block(512, kBlocks));

	// Both at once.
	std::thread writer(write, kBlocks + 1, 2 * kBlocks);
	int last = kBlocks;
	while (last < 2 * kBlocks) {
		if (!buffer.take()) continue;
		const Block& b = buffer.front();
		ASSERT_TRUE(std::all_of(b.begin(), b.end(), [&](int v) { return v == b[0]; })) << "torn block";
		ASSERT_GT(b[0], last) << "an older block after a newer one";
		last = b[0];
	}
	writer.join();
}
