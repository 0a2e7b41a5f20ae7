#include "ofSoundServerCheck.h"

#include "ofRtAudioApi.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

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

struct MainloopFree {
	void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct ContextEnd {
	void operator()(pa_context* c) const {
		pa_context_disconnect(c);
		pa_context_unref(c);
	}
};

struct Query {
	Verdict verdict = Verdict::Unknown;
	uint32_t cookie = 0;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* user) {
	auto* q = static_cast<Query*>(user);
	if (info) {
		q->cookie = info->cookie;
		q->verdict = Verdict::Answers;
	} else {
		q->verdict = Verdict::Gone;
	}
}

void onContextState(pa_context* context, void* user) {
	auto* q = static_cast<Query*>(user);
	switch (pa_context_get_state(context)) {
		case PA_CONTEXT_READY:
			if (pa_operation* op = pa_context_get_server_info(context, &onServerInfo, user)) {
				pa_operation_unref(op);
			} else {
				q->verdict = Verdict::Gone;
			}
			break;
		case PA_CONTEXT_FAILED:
		case PA_CONTEXT_TERMINATED:
			if (q->verdict == Verdict::Unknown) q->verdict = Verdict::Gone;
			break;
		default:
			break;
	}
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
	const uint64_t deadline = a.askedMicros + uint64_t(seconds * 1e6);
	std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
	if (!loop) {
		a.verdict = Verdict::Gone;
		return a;
	}
	std::unique_ptr<pa_context, ContextEnd> context(pa_context_new(pa_mainloop_get_api(loop.get()), "Kelvory"));
	if (!context) {
		a.verdict = Verdict::Gone;
		return a;
	}
	Query q;
	pa_context_set_state_callback(context.get(), &onContextState, &q);
	// Never starts a server: only one that runs is asked.
	if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) q.verdict = Verdict::Gone;
	while (q.verdict == Verdict::Unknown) {
		const uint64_t now = nowMicros();
		if (now >= deadline) {
			q.verdict = Verdict::Silent;
			break;
		}
		if (pa_mainloop_prepare(loop.get(), int(deadline - now)) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
		    pa_mainloop_dispatch(loop.get()) < 0) {
			q.verdict = Verdict::Gone;
		}
	}
	pa_context_set_state_callback(context.get(), nullptr, nullptr);
	if (q.verdict == Verdict::Gone && queueFull(pa_context_get_server(context.get()))) q.verdict = Verdict::Silent;
	a.verdict = q.verdict;
	a.cookie = q.cookie;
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
