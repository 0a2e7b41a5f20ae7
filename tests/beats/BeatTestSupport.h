#pragma once
// Shared pieces of the beat suites: a listener that records what it hears, a hand-driven elapsed
// clock, and a track detector whose spectrum the test writes.
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "BeatDetection.h"
#include "ofUtils.h"

namespace beattest {

struct Heard {
	int listener;
	BeatCode code;
	const BinRect* band;
	bool operator==(const Heard& o) const { return listener == o.listener && code == o.code && band == o.band; }
};

struct Recorder : BeatListener {
	Recorder(std::vector<Heard>& log, int id) : log(log), id(id) {}
	void beatEvent(BeatCode code, BinRect const* band) override { log.push_back({id, code, band}); }
	std::vector<Heard>& log;
	int id;
};

// While alive, ofGetElapsedTimef() reads `seconds`.
struct ManualElapsedTime {
	ManualElapsedTime() {
		ofSetElapsedTimeSource([this] { return uint64_t(seconds * 1e6 + 0.5); });
	}
	~ManualElapsedTime() { ofSetElapsedTimeSource({}); }
	double seconds = 0.5;
};

} // namespace beattest

// Failures name the code by its number.
inline void PrintTo(BeatCode code, std::ostream* os) { *os << toNumber(code); }
