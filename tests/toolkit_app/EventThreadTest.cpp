/*
 * Calls ofNotifyEvent on a second thread while the main thread repeatedly adds and removes a
 * listener on the same event, then checks the listener list is left consistent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ofEvent.h"

namespace {

struct Counter {
	// Atomic because onEvent runs on the notifier thread while the main thread reads the count.
	std::atomic<int> calls{0};
	void onEvent(int&) { ++calls; }
};

// The audio thread notifies while the main thread registers and unregisters listeners.
TEST(EventThreads, NotifyingWhileListenersComeAndGo) {
	ofEvent<int> event;
	Counter steady, transient;
	ofAddListener(event, &steady, &Counter::onEvent);
	std::atomic<bool> stop{false};
	std::thread notifier([&] {
		int v = 0;
		while (!stop) ofNotifyEvent(event, v);
	});
	for (int i = 0; i < 2000; ++i) {
		ofAddListener(event, &transient, &Counter::onEvent, OF_EVENT_ORDER_BEFORE_APP);
		ofRemoveListener(event, &transient, &Counter::onEvent, OF_EVENT_ORDER_BEFORE_APP);
	}
	while (steady.calls == 0) std::this_thread::yield();
	stop = true;
	notifier.join();
	// Every add was paired with a remove at the same priority, so only steady remains.
	EXPECT_EQ(event.size(), 1u);
}

} // namespace
