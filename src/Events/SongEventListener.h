#pragma once

class SongEvent;

// Receives timeline events, synchronously from SongManager::update.
class SongEventListener {
public:
	virtual void songEvent(SongEvent& event) = 0;

protected:
	~SongEventListener() = default; // never deleted through this interface
};
