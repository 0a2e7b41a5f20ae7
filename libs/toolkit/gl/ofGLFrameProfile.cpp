/*
 * Records, for one frame at a time, each pass's draw calls, GL_SAMPLES_PASSED result and wall
 * time. beginFrame opens the first pass. Each mark moves the current pass into `closed` and opens
 * the next. endFrame closes the last pass, drains the pipeline, reads every query and merges
 * passes of the same name into `finished`. Query objects are kept in spareQueries and reused by
 * later frames. setMode writes only `pending` while a frame is open, and beginFrame adopts it.
 */
#include "ofGLFrameProfile.h"

#include <chrono>

#include "ofGLName.h"
#include "ofGLRenderer.h"

namespace {

// Only differences between two readings are used, so the clock's epoch never matters.
double nowMicros() {
	using namespace std::chrono;
	return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ofGLFrameProfile::ofGLFrameProfile() = default;
ofGLFrameProfile::~ofGLFrameProfile() = default;

void ofGLFrameProfile::setMode(Mode m) {
	pending = m;
	// While a frame is open the mode waits for the next beginFrame, so every pass of a frame is
	// closed the same way.
	if (!frameOpen) mode = m;
}

void ofGLFrameProfile::beginFrame(const char* firstPass) {
	// A beginFrame without an endFrame first finishes the frame before it, so that frame's results
	// still reach `finished`.
	if (frameOpen) endFrame();
	mode = pending;
	// When Off or without a context, frameOpen stays false, so mark, countDraw and endFrame do
	// nothing.
	if (mode == Mode::Off || !ofGLIsContextAvailable()) return;
	// Work queued before the frame is not the frame's.
	if (mode == Mode::CountAndTime) glFinish();
	frameOpen = true;
	closed.clear();
	frameStartedMicros = nowMicros();
	current = Open{firstPass, 0, frameStartedMicros, nullptr};
	openQuery();
}

void ofGLFrameProfile::openQuery() {
	if (spareQueries.empty()) {
		spareQueries.push_back(ofGLName::make(ofGLName::Query));
	}
	current.query = std::move(spareQueries.back());
	spareQueries.pop_back();
	// The first query of a context may fail where queries are missing; the pass then counts no samples.
	while (glGetError() != GL_NO_ERROR) {}
	glBeginQuery(GL_SAMPLES_PASSED, current.query->get());
	queryActive = glGetError() == GL_NO_ERROR;
	// A query that failed to begin is not returned to the spares; the pass keeps a null query and
	// reads as 0 samples.
	if (!queryActive) current.query.reset();
}

void ofGLFrameProfile::closeCurrent() {
	if (queryActive) glEndQuery(GL_SAMPLES_PASSED);
	queryActive = false;
	if (mode == Mode::CountAndTime) glFinish();
	closed.push_back(Closed{current.name, current.drawCalls, nowMicros() - current.startedMicros, current.query});
	current = Open{};
}

std::string ofGLFrameProfile::mark(const std::string& name) {
	if (!frameOpen) return {};
	std::string previous = current.name;
	// Marking the pass that is already current neither closes nor splits it, so a scope with the
	// current name changes nothing.
	if (previous == name) return previous;
	closeCurrent();
	current = Open{name, 0, nowMicros(), nullptr};
	openQuery();
	return previous;
}

void ofGLFrameProfile::endFrame() {
	if (!frameOpen) return;
	closeCurrent();
	frameOpen = false;
	glFinish();
	finishedMicros = nowMicros() - frameStartedMicros;
	finished.clear();
	// Example: closed passes update(2 draws), terrain(5), update(1) give finished = update(3),
	// terrain(5), in the order each name first appeared.
	for (Closed& pass : closed) {
		GLuint samples = 0;
		if (pass.query) {
			// GL_QUERY_RESULT waits until the result is ready; after the glFinish above it is
			// already there.
			glGetQueryObjectuiv(pass.query->get(), GL_QUERY_RESULT, &samples);
			spareQueries.push_back(std::move(pass.query));
		}
		Pass* entry = nullptr;
		for (Pass& p : finished) {
			if (p.name == pass.name) entry = &p;
		}
		if (!entry) {
			finished.push_back(Pass{pass.name});
			entry = &finished.back();
		}
		entry->drawCalls += pass.drawCalls;
		entry->samples += samples;
		entry->micros += pass.micros;
	}
	closed.clear();
}

int ofGLFrameProfile::lastFrameDrawCalls() const {
	int n = 0;
	for (const Pass& p : finished) n += p.drawCalls;
	return n;
}

uint64_t ofGLFrameProfile::lastFrameSamples() const {
	uint64_t n = 0;
	for (const Pass& p : finished) n += p.samples;
	return n;
}

void ofGLFrameProfile::reset() {
	frameOpen = false;
	queryActive = false;
	current = Open{};
	closed.clear();
	// The spare queries belong to the old context; ofGLName skips deleting names from an earlier
	// generation. The mode and pending stay as they were.
	spareQueries.clear();
	finished.clear();
	finishedMicros = 0;
}

ofGLFrameProfile& ofGetGLFrameProfile() {
	static ofGLFrameProfile profile;
	return profile;
}

ofGLPassScope::ofGLPassScope(const char* name) {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	// Outside a frame `active` stays false, so the destructor does not mark anything either.
	if (!profile.inFrame()) return;
	previous = profile.mark(name);
	active = true;
}

ofGLPassScope::~ofGLPassScope() {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	// Example: with "update" current, a scope "terrain" saves "update" and marks it again here. If
	// the frame ended while the scope lived, nothing is marked.
	if (active && profile.inFrame()) profile.mark(previous);
}
