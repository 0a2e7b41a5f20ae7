#include "ofSoundServerCheck.h"

#include "ofRtAudioApi.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Verdict = ofSoundServerCheck::Verdict;
using Answer = ofSoundServerCheck::Answer;

bool queueFull(const char* server);

// The connection every question goes over, kept on a main-loop thread of libpulse's: a question is
// then one request, and a held server gets no new connection at each question (each would wait in
// its queue until it goes on). Remade after it failed (the server went away). Never destroyed:
// questions may still be asked while the process ends.
struct Connection {
	pa_threaded_mainloop* loop = nullptr;
	// Under the loop's lock.
	pa_context* context = nullptr;
	bool requesting = false; // a request for the server's info is on its way
	// What the server said last, and when (nowMicros()), under `mutex`.
	std::mutex mutex;
	std::condition_variable changed;
	uint64_t answeredMicros = 0;
	uint32_t cookie = 0;
	uint64_t failedMicros = 0;
	bool failedOnFullQueue = false;
};

Connection* connection() {
	static Connection* c = [] {
		auto* made = new Connection;
		made->loop = pa_threaded_mainloop_new();
		if (made->loop && pa_threaded_mainloop_start(made->loop) < 0) {
			pa_threaded_mainloop_free(made->loop);
			made->loop = nullptr;
		}
		return made;
	}();
	return c->loop ? c : nullptr;
}

void failed(Connection& k, pa_context* context) {
	k.requesting = false;
	const bool full = queueFull(pa_context_get_server(context));
	std::lock_guard<std::mutex> lock(k.mutex);
	k.failedMicros = ofSoundServerCheck::nowMicros();
	k.failedOnFullQueue = full;
	k.changed.notify_all();
}

// The loop's thread (or the loop's lock held).
void onServerInfo(pa_context* context, const pa_server_info* info, void* user) {
	auto& k = *static_cast<Connection*>(user);
	k.requesting = false;
	if (!info) {
		failed(k, context);
		return;
	}
	std::lock_guard<std::mutex> lock(k.mutex);
	k.cookie = info->cookie;
	k.answeredMicros = ofSoundServerCheck::nowMicros();
	k.changed.notify_all();
}

void requestInfo(Connection& k) {
	if (k.requesting) return;
	if (pa_operation* op = pa_context_get_server_info(k.context, &onServerInfo, &k)) {
		pa_operation_unref(op);
		k.requesting = true;
	} else {
		failed(k, k.context);
	}
}

void onContextState(pa_context* context, void* user) {
	auto& k = *static_cast<Connection*>(user);
	switch (pa_context_get_state(context)) {
		case PA_CONTEXT_READY:
			requestInfo(k);
			break;
		case PA_CONTEXT_FAILED:
		case PA_CONTEXT_TERMINATED:
			failed(k, context);
			break;
		default:
			break;
	}
}

// With the loop's lock held: a request on its way, or a connection being made (whose readiness
// sends one).
void askOver(Connection& k) {
	const pa_context_state_t state = k.context ? pa_context_get_state(k.context) : PA_CONTEXT_FAILED;
	if (state == PA_CONTEXT_READY) {
		requestInfo(k);
		return;
	}
	if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) return; // connecting
	if (k.context) {
		pa_context_set_state_callback(k.context, nullptr, nullptr);
		pa_context_disconnect(k.context);
		pa_context_unref(k.context);
	}
	k.requesting = false;
	k.context = pa_context_new(pa_threaded_mainloop_get_api(k.loop), "Kelvory");
	if (!k.context) {
		std::lock_guard<std::mutex> lock(k.mutex);
		k.failedMicros = ofSoundServerCheck::nowMicros();
		k.failedOnFullQueue = false;
		k.changed.notify_all();
		return;
	}
	pa_context_set_state_callback(k.context, &onContextState, &k);
	// Never starts a server: only one that runs is asked.
	if (pa_context_connect(k.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) failed(k, k.context);
}

// libpulse says "connection refused" also when a server is there whose queue of connections not
// yet accepted is full, as a held server's is after a few questions (five here): its socket tells
// the two apart. `server` is what libpulse tried last ("{machine id}unix:/path" or "/path").
bool queueFull(const char* server) {
	if (!server) return false;
	std::string path = server;
	if (!path.empty() && path[0] == '{') {
		const std::size_t end = path.find('}');
		if (end == std::string::npos) return false;
		path.erase(0, end + 1);
	}
	if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
	sockaddr_un address{};
	if (path.empty() || path[0] != '/' || path.size() >= sizeof address.sun_path) return false;
	address.sun_family = AF_UNIX;
	path.copy(address.sun_path, path.size());
	const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0) return false;
	const bool full = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 && errno == EAGAIN;
	::close(fd);
	return full;
}

// The shared check's state. Never destroyed: a check thread may still run while the process ends.
struct Shared {
	std::mutex mutex;
	std::condition_variable answered;
	bool inFlight = false;
	Answer latest;
	uint64_t timeoutMicros = 0; // the last wait that ran out
};

Shared& shared() {
	static auto* s = new Shared;
	return *s;
}

bool serverBacked() { return ofRtAudioApi::api() == RtAudio::LINUX_PULSE; }

Answer alwaysAnswers() {
	Answer a;
	a.verdict = Verdict::Answers;
	a.askedMicros = ofSoundServerCheck::nowMicros();
	a.answeredMicros = a.askedMicros;
	return a;
}

// With the shared state's mutex held.
void startLocked(Shared& s) {
	if (s.inFlight) return;
	s.inFlight = true;
	try {
		std::thread([] {
			const Answer a = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
			Shared& s = shared();
			std::lock_guard<std::mutex> lock(s.mutex);
			s.latest = a;
			s.inFlight = false;
			s.answered.notify_all();
		}).detach();
	} catch (const std::system_error&) {
		s.inFlight = false; // asked again at the next request
	}
}

} // namespace

uint64_t ofSoundServerCheck::nowMicros() {
	using namespace std::chrono;
	return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

ofSoundServerCheck::Answer ofSoundServerCheck::ask(double seconds) {
	Answer a;
	a.askedMicros = nowMicros();
	Connection* k = connection();
	if (!k) {
		a.verdict = Verdict::Gone;
		a.answeredMicros = nowMicros();
		return a;
	}
	pa_threaded_mainloop_lock(k->loop);
	askOver(*k);
	pa_threaded_mainloop_unlock(k->loop);
	std::unique_lock<std::mutex> lock(k->mutex);
	// Any answer or failure that comes after the question went out tells.
	k->changed.wait_for(lock, std::chrono::duration<double>(seconds),
	                    [&] { return k->answeredMicros >= a.askedMicros || k->failedMicros >= a.askedMicros; });
	if (k->answeredMicros >= a.askedMicros && k->answeredMicros >= k->failedMicros) {
		a.verdict = Verdict::Answers;
		a.cookie = k->cookie;
	} else if (k->failedMicros >= a.askedMicros) {
		a.verdict = k->failedOnFullQueue ? Verdict::Silent : Verdict::Gone;
	} else {
		a.verdict = Verdict::Silent;
	}
	a.answeredMicros = nowMicros();
	return a;
}

void ofSoundServerCheck::request() {
	if (!serverBacked()) return;
	Shared& s = shared();
	std::lock_guard<std::mutex> lock(s.mutex);
	startLocked(s);
}

ofSoundServerCheck::Answer ofSoundServerCheck::latest() {
	if (!serverBacked()) return alwaysAnswers();
	Shared& s = shared();
	std::lock_guard<std::mutex> lock(s.mutex);
	return s.latest;
}

bool ofSoundServerCheck::answersSince(uint64_t sinceMicros, uint64_t& nextAskMicros) {
	const Answer server = latest();
	if (server.verdict == Verdict::Answers && server.answeredMicros >= sinceMicros) return true;
	const uint64_t now = nowMicros();
	if (now >= nextAskMicros) {
		nextAskMicros = now + 1000000;
		request();
	}
	return false;
}

ofSoundServerCheck::Answer ofSoundServerCheck::waitForAnswer(uint64_t micros, double seconds) {
	if (!serverBacked()) return alwaysAnswers();
	Shared& s = shared();
	const auto until = std::chrono::steady_clock::now() +
	                   std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
	std::unique_lock<std::mutex> lock(s.mutex);
	while (s.latest.answeredMicros < micros) {
		startLocked(s);
		if (s.answered.wait_until(lock, until) == std::cv_status::timeout && s.latest.answeredMicros < micros) {
			return Answer{};
		}
	}
	return s.latest;
}

bool ofSoundServerCheck::mayWait() {
	if (!serverBacked()) return true;
	Shared& s = shared();
	std::lock_guard<std::mutex> lock(s.mutex);
	const bool silent = s.latest.verdict == Verdict::Silent;
	const bool sinceTimeout = s.timeoutMicros > s.latest.askedMicros;
	if (!silent && !sinceTimeout) return true;
	// Asked again once a second for as long as it stays so, by whoever would have waited.
	if (nowMicros() - s.latest.askedMicros > 1000000 || sinceTimeout) startLocked(s);
	return false;
}

void ofSoundServerCheck::noteTimeout() {
	if (!serverBacked()) return;
	Shared& s = shared();
	std::lock_guard<std::mutex> lock(s.mutex);
	s.timeoutMicros = nowMicros();
	startLocked(s);
}
