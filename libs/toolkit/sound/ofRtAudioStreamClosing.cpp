#include "ofRtAudioStreamClosing.h"

#include "ofLog.h"
#include "ofRtAudioStreamLink.h"
#include "ofSoundServerCheck.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

thread_local bool closingThread = false;

// A question that ends late on a busy machine is still waited for.
constexpr double kAnswerSlackSeconds = 1.0;
// How often settle() looks at the server's answer while it waits for closes.
constexpr double kLookSeconds = 0.02;

} // namespace

struct ofRtAudioStreamClosing::State {
	std::mutex mutex;
	std::condition_variable changed;
	bool done = false;
	bool started = false; // a thread took it on
	std::shared_ptr<ofRtAudioStreamLink> link;
};

ofRtAudioStreamClosing::ofRtAudioStreamClosing(std::shared_ptr<ofRtAudioStreamLink> link, std::string module,
                                               std::string givenUpLine)
    : state(std::make_shared<State>()), cookie(link ? link->serverCookie() : 0),
      startedMicros(ofSoundServerCheck::nowMicros()), module(std::move(module)), givenUpLine(std::move(givenUpLine)) {
	state->link = std::move(link);
	startThread();
}

ofRtAudioStreamClosing::~ofRtAudioStreamClosing() {
	if (startThread()) return;
	// No thread to be had, ever: the stream is left as it is (its callbacks find no owner and stop
	// it) rather than closed here, where the close could wait on the server for good.
	std::lock_guard<std::mutex> lock(state->mutex);
	new std::shared_ptr<ofRtAudioStreamLink>(std::move(state->link));
}

bool ofRtAudioStreamClosing::startThread() {
	std::lock_guard<std::mutex> lock(state->mutex);
	if (state->started) return true;
	try {
		std::thread([s = state] {
			closingThread = true;
			std::shared_ptr<ofRtAudioStreamLink> link;
			{
				std::lock_guard<std::mutex> lock(s->mutex);
				link = std::move(s->link);
			}
			if (link) link->closeAndFree();
			link.reset();
			std::lock_guard<std::mutex> lock(s->mutex);
			s->done = true;
			s->changed.notify_all();
		}).detach();
		state->started = true;
		return true;
	} catch (const std::system_error&) {
		return false;
	}
}

bool ofRtAudioStreamClosing::isDone() {
	startThread();
	std::lock_guard<std::mutex> lock(state->mutex);
	return state->done;
}

bool ofRtAudioStreamClosing::waitFor(double seconds) {
	startThread();
	std::unique_lock<std::mutex> lock(state->mutex);
	return state->changed.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
	                               [&] { return state->done; });
}

bool ofRtAudioStreamClosing::onThisThread() { return closingThread; }

void ofRtAudioStreamClosing::prune(std::vector<std::shared_ptr<ofRtAudioStreamClosing>>& closes) {
	closes.erase(std::remove_if(closes.begin(), closes.end(), [](const auto& c) { return c->isDone(); }), closes.end());
}

void ofRtAudioStreamClosing::settle(std::vector<std::shared_ptr<ofRtAudioStreamClosing>>& closes) {
	prune(closes);
	if (closes.empty()) return;
	// Asked at once: an answer from the servers these were opened on says they are only slow, and
	// nothing needs to wait for them; otherwise it is there when their time is up.
	uint64_t since = closes.front()->startedMicros;
	for (const auto& c : closes) since = std::min(since, c->startedMicros);
	ofSoundServerCheck::request();
	const auto slowOnly = [&](const ofSoundServerCheck::Answer& server, const ofRtAudioStreamClosing& c) {
		return server.answeredMicros >= since && server.verdict == ofSoundServerCheck::Verdict::Answers &&
		       server.cookie == c.cookie;
	};
	for (;;) {
		prune(closes);
		const ofSoundServerCheck::Answer server = ofSoundServerCheck::latest();
		if (std::all_of(closes.begin(), closes.end(), [&](const auto& c) { return slowOnly(server, *c); })) break;
		const uint64_t now = ofSoundServerCheck::nowMicros();
		const auto young = std::find_if(closes.begin(), closes.end(), [&](const auto& c) {
			return double(now - c->startedMicros) < kCloseSeconds * 1e6;
		});
		if (young == closes.end()) break;
		(*young)->waitFor(kLookSeconds);
	}
	if (closes.empty()) return;
	// Any answer that came while these were open tells: the server answered then, or did not in time.
	const ofSoundServerCheck::Answer server =
	        ofSoundServerCheck::waitForAnswer(since, ofSoundServerCheck::kSeconds + kAnswerSlackSeconds);
	for (const auto& c : closes) {
		if (!slowOnly(server, *c) && !c->givenUpLine.empty()) ofLogWarning(c->module) << c->givenUpLine;
	}
	closes.clear();
}
