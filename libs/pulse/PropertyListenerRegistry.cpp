/*
 * Keeps listeners in a map keyed by increasing tokens, guarded by a plain mutex, and runs them
 * from notify while holding a second, recursive mutex. notify gathers the matching tokens, then
 * looks each one up again just before calling it. The listener itself runs outside the map lock.
 */
#include "PropertyListenerRegistry.h"

#include <utility>

AudioObjectListenerToken PropertyListenerRegistry::add(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                       AudioObjectPropertyListener listener) {
	std::lock_guard<std::mutex> lock(mutex_);
	// Tokens start at 1 and only grow, so a removed token is never handed out again.
	const AudioObjectListenerToken token = nextToken_++;
	entries_.emplace(token, Entry{object, address, std::move(listener)});
	return token;
}

bool PropertyListenerRegistry::remove(AudioObjectListenerToken token) {
	{
		std::lock_guard<std::mutex> lock(mutex_);
		if (entries_.erase(token) == 0) return false;
	}
	// Taken only to wait: the entry is already erased, so a notify in progress finds it gone.
	std::lock_guard<std::recursive_mutex> wait(notifyMutex_);
	return true;
}

void PropertyListenerRegistry::notify(AudioObjectID object, const std::vector<AudioObjectPropertyAddress>& changed) {
	std::lock_guard<std::recursive_mutex> running(notifyMutex_);
	std::vector<AudioObjectListenerToken> due;
	{
		std::lock_guard<std::mutex> lock(mutex_);
		for (const auto& [token, entry] : entries_) {
			if (entry.object != object) continue;
			for (const auto& address : changed) {
				if (audioObjectAddressMatches(entry.address, address)) {
					due.push_back(token);
					// One call per listener, however many changed addresses match it.
					break;
				}
			}
		}
	}
	for (AudioObjectListenerToken token : due) {
		AudioObjectPropertyListener listener;
		{
			// An earlier listener may have removed this one.
			std::lock_guard<std::mutex> lock(mutex_);
			auto it = entries_.find(token);
			if (it == entries_.end()) continue;
			listener = it->second.listener;
		}
		// Runs without the map lock, so the listener may add or remove listeners itself.
		listener(object, changed);
	}
}

bool PropertyListenerRegistry::empty() const {
	std::lock_guard<std::mutex> lock(mutex_);
	return entries_.empty();
}
