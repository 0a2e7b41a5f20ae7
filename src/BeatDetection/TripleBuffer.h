#pragma once
#include <atomic>
#include <cstdint>

// Hands the newest value from one writer thread to one reader thread without either ever waiting:
// the writer fills its own slot and swaps it into the middle; the reader swaps the middle out when
// something new is there. A value the reader has not taken is replaced by a newer one. Neither side
// allocates as long as T's copy into an equally sized slot does not (fixed-size vectors).
//
// reset() fills all three slots and may only run while neither thread uses the buffer.
template <typename T>
class TripleBuffer {
public:
	void reset(const T& value) {
		for (T& slot : slots) slot = value;
		writeIndex = 0;
		middle.store(1, std::memory_order_relaxed);
		readIndex = 2;
	}

	// Writer: the slot to fill, then publish() to hand it over.
	T& back() { return slots[writeIndex]; }
	void publish() {
		const std::uint8_t previous = middle.exchange(std::uint8_t(writeIndex | kFresh), std::memory_order_acq_rel);
		writeIndex = previous & kIndexMask;
	}

	// Reader: takes the newest published value if there is one; true when it did.
	bool take() {
		if (!(middle.load(std::memory_order_relaxed) & kFresh)) return false;
		const std::uint8_t previous = middle.exchange(readIndex, std::memory_order_acq_rel);
		readIndex = previous & kIndexMask;
		return true;
	}
	// Reader: the value taken last.
	const T& front() const { return slots[readIndex]; }

private:
	static constexpr std::uint8_t kIndexMask = 3;
	static constexpr std::uint8_t kFresh = 4;

	T slots[3];
	std::uint8_t writeIndex = 0;         // the writer's thread only
	std::atomic<std::uint8_t> middle{1}; // index of the middle slot, with kFresh when unread
	std::uint8_t readIndex = 2;          // the reader's thread only
};
