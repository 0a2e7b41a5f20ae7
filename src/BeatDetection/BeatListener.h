#pragma once

class BinRect;

// Receives a detector's events, synchronously from inside its update.
// Codes: 0, 1, 2 low, mid and high band beats; 3 a beat break (carries the low band);
// 4 an amplitude event (no band).
class BeatListener {
public:
	virtual void beatEvent(int code, BinRect const* band) = 0;

protected:
	~BeatListener() = default;
};
