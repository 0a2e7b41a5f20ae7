/*
 * Gives each stall check its default server: the call builds a fresh ofSoundServerCheck on the
 * stack and passes it to the template form.
 */
#include "ofSoundStallWatch.h"

void ofSoundStallWatch::opened(uint64_t callbacks) {
	looked = true;
	seen = callbacks;
	sinceMicros = 0;
}

ofSoundStallWatch::Stall ofSoundStallWatch::look(uint64_t callbacks, bool lost, uint32_t cookie, uint64_t now) {
	ofSoundServerCheck check;
	return look(callbacks, lost, cookie, now, check);
}

ofSoundStallWatch::Open ofSoundStallWatch::lookAtOpen(uint64_t now) {
	ofSoundServerCheck check;
	return lookAtOpen(now, check);
}
