// A race planted on purpose: a libpulse main-loop callback and the main thread write one int with
// nothing ordering them. The callback runs beneath libpulse's own frames, as our stream callbacks
// do; the suppressions for libpulse's internals must not hide it. Passes when ThreadSanitizer
// reports the race (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int shared = 0; // the planted race
std::atomic<bool> called{false};

__attribute__((noinline)) void plantedRacyCallback(pa_mainloop_api* api, pa_defer_event* event, void*) {
	shared = shared + 1;
	api->defer_enable(event, 0);
	called.store(true, std::memory_order_relaxed); // relaxed: orders nothing
}

__attribute__((noinline)) void plantedRacyMainWrite() { shared = shared + 1; }

} // namespace

TEST(PlantedRace, ACallbackBeneathLibpulseRacingTheMainThreadIsReported) {
	pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
	ASSERT_NE(loop, nullptr);
	ASSERT_EQ(pa_threaded_mainloop_start(loop), 0);
	pa_threaded_mainloop_lock(loop);
	pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
	pa_defer_event* event = api->defer_new(api, plantedRacyCallback, nullptr);
	pa_threaded_mainloop_unlock(loop);

	while (!called.load(std::memory_order_relaxed)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
	plantedRacyMainWrite();

	pa_threaded_mainloop_lock(loop);
	api->defer_free(event);
	pa_threaded_mainloop_unlock(loop);
	pa_threaded_mainloop_stop(loop);
	pa_threaded_mainloop_free(loop);
	EXPECT_EQ(shared, 2);
}
