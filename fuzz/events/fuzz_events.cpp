// Feeds arbitrary bytes to the song timeline as its "events.xml" and fires whatever it accepted.
#include <cstddef>
#include <cstdint>

#include "../support/FuzzScratchFile.h"
#include "SongManager.h"

namespace {

class Sink : public SongEventListener {
public:
	void songEvent(SongEvent& event) override { (void)event.toString(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	quietStandardOutput();
	const FuzzScratchFile file("fuzz_events", ".xml", data, size);
	SongManager manager;
	Sink sink;
	manager.addListener(&sink);
	manager.load(file.path);
	for (SongEvent& event : manager.events) {
		sink.songEvent(event);
	}
	manager.update(1.0f / 60.0f);
	return 0;
}
