#pragma once
// Whether the PulseAudio server answers, and which server it is. RtAudio's PulseAudio calls wait on
// the server with no time limit, and a held server (stopped, hung) accepts a connection and then
// never answers: so the sound layer asks first, on a thread of its own, with a deadline.
//
// The server's info carries a cookie that names the running server, so "the server the stream was
// opened on still answers" (its device is suspended or quiet: the stream waits) is told apart from
// "another server answers" (the stream's connection died with the old one) and from "nothing
// answers" (gone, or silent up to the deadline).
//
// Every question goes over one connection kept for them (a held server would keep each new one in
// its queue until it goes on). The shared check is one for the whole process: at most one is in
// flight, every stream and player reads its newest answer. Without PulseAudio as the back end there
// is no server to ask, and it always answers.
#include <cstdint>

class ofSoundServerCheck {
public:
	enum class Verdict { Unknown, Answers, Gone, Silent };
	struct Answer {
		Verdict verdict = Verdict::Unknown;
		uint32_t cookie = 0;         // the server's, when it answers
		uint64_t askedMicros = 0;    // when the question went out (nowMicros())
		uint64_t answeredMicros = 0; // when the verdict came: the server was asked up to then
	};

	// Any thread: asks the server libpulse connects to, waiting at most `seconds` for it. Gone:
	// nothing to connect to (or the connection failed); Silent: no answer in time, or a server there
	// whose queue of connections not yet accepted is full.
	static Answer ask(double seconds);

	// The shared check (any thread): starts one unless one is in flight.
	static void request();
	// Its newest answer (Unknown before the first).
	static Answer latest();
	// Main thread, for a lost stream: true once an answer from `sinceMicros` or later says the server
	// answers; meanwhile asks at most once a second (`nextAskMicros` keeps when next).
	static bool answersSince(uint64_t sinceMicros, uint64_t& nextAskMicros);
	// Waits at most `seconds` for an answer that came at `micros` or later, asking when nothing is in
	// flight; that answer, or one with the verdict Unknown when none came in time.
	static Answer waitForAnswer(uint64_t micros, double seconds);

	// Main thread: waits for a call that asks the server before anything else (`call.waitFor(s)`:
	// true once it ended; `call.serverAnswered()`). Up to kWaitSeconds; past that only while the
	// server answered the call's own question (RtAudio is merely slow then, on a busy machine), up
	// to kAnsweredWaitSeconds in all. True when the call ended.
	template <typename Call>
	static bool waitForCall(Call& call);
	// mayWait() is false while the server is known not to answer, and after a wait ran out with no
	// answer (noteTimeout()) until a newer check says it answers: the calls after it do not wait.
	static bool mayWait();
	static void noteTimeout();

	static uint64_t nowMicros(); // steady clock

	// A question's deadline: a server that answers at all answers a connection and one request
	// within milliseconds, a few tenths of a second on a busy machine.
	static constexpr double kSeconds = 1.0;
	// The main thread's longest wait for a call that may wait on the server; longer only while the
	// server answered the call's own question, so that on a busy machine an open still says whether
	// it opened.
	static constexpr double kWaitSeconds = 0.2;
	static constexpr double kAnsweredWaitSeconds = 0.75;
};

template <typename Call>
bool ofSoundServerCheck::waitForCall(Call& call) {
	if (!mayWait()) return call.waitFor(0.0);
	if (call.waitFor(kWaitSeconds)) return true;
	if (!call.serverAnswered()) {
		noteTimeout();
		return false;
	}
	return call.waitFor(kAnsweredWaitSeconds - kWaitSeconds);
}
