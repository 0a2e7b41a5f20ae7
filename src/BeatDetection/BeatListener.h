#pragma once

class BinRect;

// What a detector's event is. A band's beat has the band's index in the detector's band list as
// its number; a beat break carries the low band, an amplitude event no band.
enum class BeatCode : int { LowBand = 0, MidBand = 1, HighBand = 2, BeatBreak = 3, Amplitude = 4 };

// The code of a beat of the band at `index` in the detector's band list.
inline BeatCode bandBeatCode(int index) { return static_cast<BeatCode>(index); }

inline bool isBandBeat(BeatCode code) {
	return code == BeatCode::LowBand || code == BeatCode::MidBand || code == BeatCode::HighBand;
}

inline int toNumber(BeatCode code) { return static_cast<int>(code); }

// Receives a detector's events, synchronously from inside its update.
class BeatListener {
public:
	virtual void beatEvent(BeatCode code, BinRect const* band) = 0;

protected:
	~BeatListener() = default;
};
