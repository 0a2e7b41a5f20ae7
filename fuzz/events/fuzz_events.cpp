// Feeds arbitrary bytes to the song timeline as its "events.xml" and fires whatever it accepted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "SongManager.h"

namespace {

class Sink : public SongEventListener {
public:
	void songEvent(SongEvent& event) override { (void)event.toString(); }
};

const std::string& scratchFile() {
	static const std::string path = "/tmp/fuzz_events_" + std::to_string(::getpid()) + ".xml";
	return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	std::cout.setstate(std::ios::failbit);
	{
		std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
	}
	SongManager manager;
	Sink sink;
	manager.addListener(&sink);
	manager.load(scratchFile());
	for (SongEvent& event : manager.events) {
		sink.songEvent(event);
	}
	manager.update(1.0f / 60.0f);
	std::remove(scratchFile().c_str());
	return 0;
}
