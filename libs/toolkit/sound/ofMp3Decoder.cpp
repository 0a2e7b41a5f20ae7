#include "ofMp3Decoder.h"

#include <mpg123.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct HandleCloser {
	void operator()(mpg123_handle* h) const {
		mpg123_close(h);
		mpg123_delete(h);
	}
};

void initLibrary() {
	static std::once_flag once;
	std::call_once(once, [] { mpg123_init(); });
}

struct StreamFormat {
	long rate = 0;
	int channels = 0;
};

// Float output at whatever rate and channel count the file has.
void acceptEveryRateAsFloat(mpg123_handle* mh) {
	mpg123_format_none(mh);
	const long* rates = nullptr;
	size_t rateCount = 0;
	mpg123_rates(&rates, &rateCount);
	for (size_t i = 0; i < rateCount; i++) {
		mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
	}
}

// The format of the first good frame; false when the file has no MPEG audio.
bool readFirstFormat(mpg123_handle* mh, StreamFormat& format) {
	int encoding = 0;
	return mpg123_getformat(mh, &format.rate, &format.channels, &encoding) == MPG123_OK && format.rate > 0 &&
	       format.channels > 0 && encoding == MPG123_ENC_FLOAT_32;
}

// From here on every frame comes out in the stream's first format: a damaged header that claims
// another rate or channel count is converted, not taken as a new stream. No limit on how far the
// decoder looks for the next good frame header, as players do.
void keepFormat(mpg123_handle* mh, const StreamFormat& format) {
	mpg123_format_none(mh);
	mpg123_format(mh, format.rate, format.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
	mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0);
}

// The length comes from the file's own header: trust it for reserving only while it is sane (an
// hour at most), so a damaged or hostile header cannot ask for a huge allocation.
void reserveForLength(mpg123_handle* mh, const StreamFormat& format, ofSoundPcm& pcm) {
	const off_t estimate = mpg123_length(mh);
	if (estimate > 0 && estimate <= off_t(format.rate) * 3600)
		pcm.samples.reserve(size_t(estimate) * size_t(format.channels));
}

// Appends every frame that decodes, stepping over damaged ones (counted in `skipped`). False
// with `error` when the format changes or nothing decoded.
bool readFrames(mpg123_handle* mh, const StreamFormat& format, ofSoundPcm& pcm, int& skipped, std::string& error) {
	std::vector<float> block(8192 * 2);
	int errorsInARow = 0;
	std::string lastError;
	for (;;) {
		size_t bytes = 0;
		const int rc =
		        mpg123_read(mh, reinterpret_cast<unsigned char*>(block.data()), block.size() * sizeof(float), &bytes);
		pcm.samples.insert(pcm.samples.end(), block.begin(), block.begin() + bytes / sizeof(float));
		if (rc == MPG123_DONE) break;
		if (rc == MPG123_NEW_FORMAT) {
			long r = 0;
			int c = 0, e = 0;
			mpg123_getformat(mh, &r, &c, &e);
			if (r != format.rate || c != format.channels || e != MPG123_ENC_FLOAT_32) {
				error = "the decoder changed its output format";
				return false;
			}
			++skipped; // only a damaged header announces a new format in the middle of a track
			continue;
		}
		if (rc == MPG123_OK) {
			errorsInARow = 0;
			continue;
		}
		// A damaged frame: step past it and look for the next good one, unless nothing decodes
		// any more (the rest of the file is not audio).
		lastError = mpg123_strerror(mh);
		++skipped;
		if (++errorsInARow > 64 || rc == MPG123_NEED_MORE) break;
	}
	if (pcm.samples.empty()) {
		error = "no decodable audio" + (lastError.empty() ? std::string() : " (" + lastError + ")");
		return false;
	}
	return true;
}

// Drops a partial trailing frame and any non-finite samples a damaged frame may give.
void tidySamples(ofSoundPcm& pcm, const StreamFormat& format) {
	pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % size_t(format.channels));
	for (float& s : pcm.samples) {
		if (!std::isfinite(s)) s = 0.0f;
	}
	pcm.sampleRate = int(format.rate);
	pcm.channels = format.channels;
}

} // namespace

bool ofMp3Decoder::decode(const std::string& path, ofSoundPcm& pcm) {
	pcm = ofSoundPcm();
	error.clear();
	skipped = 0;
	initLibrary();
	auto fail = [&](std::string why) {
		error = std::move(why);
		pcm = ofSoundPcm();
		return false;
	};

	int err = MPG123_OK;
	std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &err));
	if (!handle) return fail(mpg123_plain_strerror(err));
	mpg123_handle* mh = handle.get();
	mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
	acceptEveryRateAsFloat(mh);

	if (mpg123_open(mh, path.c_str()) != MPG123_OK) return fail(mpg123_strerror(mh));
	StreamFormat format;
	if (!readFirstFormat(mh, format)) return fail("no MPEG audio frames found");
	keepFormat(mh, format);
	reserveForLength(mh, format, pcm);

	std::string readError;
	if (!readFrames(mh, format, pcm, skipped, readError)) return fail(readError);
	tidySamples(pcm, format);
	if (pcm.empty()) return fail("no decodable audio");
	return true;
}
