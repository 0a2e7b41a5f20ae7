#pragma once
// The property listeners of one back end: registration, matching and calling.
#include "AudioObjectBackend.h"

#include <map>
#include <mutex>
#include <vector>

class PropertyListenerRegistry {
public:
	AudioObjectListenerToken add(AudioObjectID object, const AudioObjectPropertyAddress& address,
	                             AudioObjectPropertyListener listener);
	// False for an unknown token. Waits for a notify in progress on another thread, so the listener
	// is neither running nor going to run once this returns.
	bool remove(AudioObjectListenerToken token);
	// Calls, on the calling thread, every listener of `object` whose address matches a changed one.
	void notify(AudioObjectID object, const std::vector<AudioObjectPropertyAddress>& changed);
	bool empty() const;

private:
	struct Entry {
		AudioObjectID object;
		AudioObjectPropertyAddress address;
		AudioObjectPropertyListener listener;
	};

	mutable std::mutex mutex_;
	std::recursive_mutex notifyMutex_; // held while listeners run; recursive so they may remove themselves
	std::map<AudioObjectListenerToken, Entry> entries_;
	AudioObjectListenerToken nextToken_ = 1;
};
