// A leak planted on purpose: a PulseAudio operation that our code never unreferences, which also
// keeps its context alive. Every allocation of it happens inside libpulse; the suppressions for
// libpulse's own leftovers must not hide it. Passes when LeakSanitizer reports the leak (see
// CMakeLists.txt).
#include "PulseServerTest.h"

#include <gtest/gtest.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

namespace {

struct Loop {
	pa_threaded_mainloop* loop;
	bool answered = false;
};

void onState(pa_context*, void* user) { pa_threaded_mainloop_signal(static_cast<Loop*>(user)->loop, 0); }

void onServerInfo(pa_context*, const pa_server_info*, void* user) {
	static_cast<Loop*>(user)->answered = true;
	pa_threaded_mainloop_signal(static_cast<Loop*>(user)->loop, 0);
}

// Asks for the server's info and forgets the operation: no pa_operation_unref.
__attribute__((noinline)) void plantedLeakedOperation(pa_context* context, Loop& loop) {
	loop.answered = false;
	pa_operation* operation = pa_context_get_server_info(context, onServerInfo, &loop);
	ASSERT_NE(operation, nullptr);
	while (!loop.answered) pa_threaded_mainloop_wait(loop.loop);
}

class PlantedLeak : public PulseServerTest {};

} // namespace

TEST_F(PlantedLeak, AnOperationNeverUnreferencedIsReported) {
	Loop loop{pa_threaded_mainloop_new()};
	ASSERT_NE(loop.loop, nullptr);
	pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop.loop), "planted leak");
	pa_context_set_state_callback(context, onState, &loop);
	pa_threaded_mainloop_lock(loop.loop);
	ASSERT_EQ(pa_threaded_mainloop_start(loop.loop), 0);
	ASSERT_GE(pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr), 0);
	for (;;) {
		const pa_context_state_t state = pa_context_get_state(context);
		if (state == PA_CONTEXT_READY) break;
		ASSERT_TRUE(PA_CONTEXT_IS_GOOD(state)) << "no connection to the test server";
		pa_threaded_mainloop_wait(loop.loop);
	}
	// libpulse reuses freed operations through a free list that keeps stale pointers to the ones it
	// handed out again; the first few leaked could look reachable, later ones are fresh memory.
	for (int i = 0; i < 8; ++i) plantedLeakedOperation(context, loop);
	pa_context_disconnect(context);
	pa_context_unref(context);
	pa_threaded_mainloop_unlock(loop.loop);
	pa_threaded_mainloop_stop(loop.loop);
	pa_threaded_mainloop_free(loop.loop);
}
