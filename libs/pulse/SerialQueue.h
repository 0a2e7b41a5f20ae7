#pragma once
// One worker thread running tasks in the order they were queued.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class SerialQueue {
public:
	explicit SerialQueue(std::string label);
	~SerialQueue();
	SerialQueue(const SerialQueue&) = delete;
	SerialQueue& operator=(const SerialQueue&) = delete;

	// Ignored once the queue is stopping.
	void push(std::function<void()> task);
	// Drops the tasks not yet started and waits for the running one. Called from a task itself (the
	// queue's owner going away inside a listener), it lets that task finish on its own instead.
	void stop();
	const std::string& label() const { return label_; }

private:
	// Shared with the worker, so a worker outliving this object still has it.
	struct State {
		std::mutex mutex;
		std::condition_variable wake;
		std::deque<std::function<void()>> tasks;
		bool stopping = false;
	};
	static void run(const std::shared_ptr<State>& state, const std::string& label);

	std::string label_;
	std::shared_ptr<State> state_;
	std::thread worker_;
};
