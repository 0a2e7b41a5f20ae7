/*
 * Runs pushed tasks one at a time, in push order, on one worker thread named after the label. The
 * queue and its worker share a State through a shared_ptr that the worker captures by value, so a
 * worker detached by stop() from inside its own task keeps its mutex and deque after the queue is
 * destroyed.
 */
#include "SerialQueue.h"

#include <pthread.h>

#include <utility>

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()), worker_([s = state_, l = label_] { run(s, l); }) {}

SerialQueue::~SerialQueue() { stop(); }

void SerialQueue::push(std::function<void()> task) {
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		if (state_->stopping) return;
		state_->tasks.push_back(std::move(task));
	}
	state_->wake.notify_one();
}

void SerialQueue::stop() {
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		state_->stopping = true;
		state_->tasks.clear();
	}
	state_->wake.notify_one();
	if (!worker_.joinable()) return;
	if (worker_.get_id() == std::this_thread::get_id()) {
		worker_.detach();
	} else {
		worker_.join();
	}
}

void SerialQueue::run(const std::shared_ptr<State>& state, const std::string& label) {
	// Thread names are limited to 15 characters.
	pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
	std::unique_lock<std::mutex> lock(state->mutex);
	for (;;) {
		state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
		// Stopping wins over queued tasks, which stop() has already cleared.
		if (state->stopping) return;
		auto task = std::move(state->tasks.front());
		state->tasks.pop_front();
		lock.unlock();
		task();
		task = nullptr; // whatever it holds goes before the next wait
		lock.lock();
	}
}
