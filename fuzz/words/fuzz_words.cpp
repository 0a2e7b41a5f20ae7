// Feeds arbitrary bytes to the word boxes as their "words.svg", builds every word it accepted in
// a physics world, steps it once and culls.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "../support/FuzzScratchFile.h"
#include "WordSmith.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	quietStandardOutput();
	const FuzzScratchFile file("fuzz_words", ".svg", data, size);
	// One world for every input (its broadphase is large to set up); each input's boxes leave it.
	static std::shared_ptr<ofxBulletWorldRigid> world = [] {
		auto w = std::make_shared<ofxBulletWorldRigid>();
		w->setup();
		w->setGravity(ofVec3f(0, -29.8f, 0));
		return w;
	}();
	WordSmith smith;
	smith.setup(world);
	smith.load(file.path);
	// Every group with an id, then the first group's own id.
	smith.addWord("", "all", ofVec3f(0, 1, 0), 0.018f);
	if (!smith.getWords().empty()) smith.addWord(smith.getWords().front().id, "first", ofVec3f(3, 1, 0), 0.018f);
	// One step: enough for a box that should never have been made to fling its neighbours.
	world->update(1 / 60.0f, 1);
	smith.update(1 / 60.0f);
	return 0;
}
