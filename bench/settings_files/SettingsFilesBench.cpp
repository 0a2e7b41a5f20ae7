// Settings and timeline files of n entries: load and save time per entry, which stays flat when
// both are linear. Before lookups by index remembered their place, 25,000 settings took 41 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "SongManager.h"
#include "Utils.h"
#include "ofxXmlSettings.h"

namespace {

std::string scratch(const char* name) { return "/tmp/kelvory-bench-" + std::to_string(::getpid()) + "-" + name; }

void fillSettings(int n) {
	kd::Utils::settings.clear();
	for (int i = 0; i < n; ++i) kd::Utils::addAppSetting("setting" + std::to_string(i), float(i));
}

void BM_SaveAppSettings(benchmark::State& state) {
	const std::string path = scratch("save.xml");
	fillSettings(int(state.range(0)));
	for (auto _ : state) benchmark::DoNotOptimize(kd::Utils::saveAppSettings(path));
	state.SetItemsProcessed(state.iterations() * state.range(0));
	std::remove(path.c_str());
}

void BM_LoadAppSettings(benchmark::State& state) {
	const std::string path = scratch("load.xml");
	fillSettings(int(state.range(0)));
	kd::Utils::saveAppSettings(path);
	for (auto _ : state) benchmark::DoNotOptimize(kd::Utils::loadAppSettings(path));
	state.SetItemsProcessed(state.iterations() * state.range(0));
	std::remove(path.c_str());
}

void BM_LoadTimeline(benchmark::State& state) {
	const std::string path = scratch("events.xml");
	{
		std::ofstream out(path);
		for (int i = 0; i < state.range(0); ++i) {
			out << "<event type=\"cameraShot\" min=\"0\" sec=\"" << i % 200 << "\"><value>2</value>"
			    << "<lookAt x=\"1\" y=\"2\" z=\"3\"/><lerp val=\"0.5\"/></event>\n";
		}
	}
	SongManager songs;
	std::streambuf* const out = std::cout.rdbuf(nullptr);
	for (auto _ : state) {
		songs.load(path);
		benchmark::DoNotOptimize(songs.events.size());
	}
	std::cout.rdbuf(out);
	state.SetItemsProcessed(state.iterations() * state.range(0));
	std::remove(path.c_str());
}

// One element of n attributes: TinyXML's check of their names grows with n squared, and the reader
// refuses a file once that check would take about a second (some 15,700 short names), after a
// scan that stays linear.
void BM_LoadElementOfNAttributes(benchmark::State& state) {
	std::string text = "<setting";
	for (int i = 0; i < state.range(0); ++i) text += " a" + std::to_string(i) + "=\"1\"";
	text += "/>";
	ofxXmlSettings xml;
	for (auto _ : state) benchmark::DoNotOptimize(xml.loadFromBuffer(text));
	state.counters["read"] = xml.getLoadError().empty() ? 1 : 0;
}

} // namespace

// Up to an "app_settings.xml" of 30,000 settings (some 2 MB) and a timeline of 45,000 events
// (some 5 MB, of which the first 5000 are kept).
BENCHMARK(BM_SaveAppSettings)->Arg(1000)->Arg(3000)->Arg(9000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAppSettings)->Arg(1000)->Arg(3000)->Arg(9000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTimeline)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(45000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadElementOfNAttributes)
        ->Arg(256)
        ->Arg(1024)
        ->Arg(4096)
        ->Arg(15000)
        ->Arg(65536)
        ->Unit(benchmark::kMillisecond);
