#pragma once
// Main thread: whether a stream's callbacks stand because of its device or because of its server,
// and whether an open in flight that long waits on a server that does not answer. A server that
// holds its connections makes no read or write fail: a stream just gets no more callbacks, as one
// whose device is suspended or quiet does. The sound server tells them apart (ofSoundServerCheck):
// the server the stream was opened on (its cookie) still answers, or it does not.
//
// The stream and the album track's output watch the same way and differ in how long they wait and
// in what a loss does; the owner keeps that part.
#include "ofSoundServerCheck.h"

#include <cstdint>

class ofSoundStallWatch {
public:
	// Runs: it calls back, or has not stood for `seconds` yet, or its server is being asked.
	// DeviceWaits: the server it was opened on answers (its device is suspended or quiet): the wait
	// starts again. Lost: another server answers, or none, or none within its deadline.
	enum class Stall { Runs, DeviceWaits, Lost };
	// NotYet: in flight for less than `seconds`, or the server is being asked. Slow: the server
	// answers, the open is only slow (the wait starts again). Lost: the server does not answer.
	enum class Open { NotYet, Slow, Lost };

	explicit ofSoundStallWatch(double seconds) : seconds(seconds) {}

	// An open starts: its watch counts from `micros`.
	void openStarts(uint64_t micros) { sinceMicros = micros; }
	// The stream runs, from `callbacks` on.
	void opened(uint64_t callbacks);

	// Once a frame while a stream runs: its callbacks so far, whether it stopped already (a failed
	// read or write), the cookie of the server it was opened on, and ofSoundServerCheck::nowMicros().
	Stall look(uint64_t callbacks, bool lost, uint32_t cookie, uint64_t now);
	// Once a frame while an open is in flight.
	Open lookAtOpen(uint64_t now);

	// The same with `server` for the shared check (its latest() and request()).
	template <typename Server>
	Stall look(uint64_t callbacks, bool lost, uint32_t cookie, uint64_t now, Server& server);
	template <typename Server>
	Open lookAtOpen(uint64_t now, Server& server);

private:
	bool waited(uint64_t now) const { return double(now - sinceMicros) >= seconds * 1e6; }

	double seconds;
	// The callbacks seen at the last look (none before the first, which counts as a move), and since
	// when they stand (0: they moved) or the open has been in flight.
	bool looked = false;
	uint64_t seen = 0;
	uint64_t sinceMicros = 0;
};

template <typename Server>
ofSoundStallWatch::Stall ofSoundStallWatch::look(uint64_t callbacks, bool lost, uint32_t cookie, uint64_t now,
                                                 Server& server) {
	if (!looked || lost || callbacks != seen) {
		opened(callbacks);
		return Stall::Runs;
	}
	// Counted from the first look that saw no callback, not from the last callback: a process that
	// was stopped (a debugger, SIGSTOP) is not taken for a stalled stream when it goes on.
	if (sinceMicros == 0) {
		sinceMicros = now;
		return Stall::Runs;
	}
	if (!waited(now)) return Stall::Runs;
	// No block for a while: a suspended or quiet device, or a server gone or held. Its server tells;
	// an answer from before the stall does not count.
	const ofSoundServerCheck::Answer answer = server.latest();
	if (answer.answeredMicros < sinceMicros) {
		server.request();
		return Stall::Runs;
	}
	if (answer.verdict == ofSoundServerCheck::Verdict::Answers && answer.cookie == cookie) {
		sinceMicros = now; // it waits for its device, and asks again after as long
		return Stall::DeviceWaits;
	}
	return Stall::Lost;
}

template <typename Server>
ofSoundStallWatch::Open ofSoundStallWatch::lookAtOpen(uint64_t now, Server& server) {
	// An open that takes this long waits on the server.
	if (!waited(now)) return Open::NotYet;
	const ofSoundServerCheck::Answer answer = server.latest();
	if (answer.answeredMicros < sinceMicros) {
		server.request();
		return Open::NotYet;
	}
	if (answer.verdict == ofSoundServerCheck::Verdict::Answers) {
		sinceMicros = now; // slow, not held
		return Open::Slow;
	}
	return Open::Lost;
}
