#include "ofMp3Decoder.h"

#include <mpg123.h>

#include <cmath>
#include <memory>
#include <mutex>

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

} // namespace

bool ofMp3Decoder::decode(const std::string& path, ofSoundPcm& pcm) {
	pcm = ofSoundPcm();
	error.clear();
	skipped = 0;
	initLibrary();

	int err = MPG123_OK;
	std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &err));
	if (!handle) {
		error = mpg123_plain_strerror(err);
		return false;
	}
	mpg123_handle* mh = handle.get();
	mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);

	// Ask for float output at whatever rate and channel count the file has.
	mpg123_format_none(mh);
	const long* rates = nullptr;
	size_t rateCount = 0;
	mpg123_rates(&rates, &rateCount);
	for (size_t i = 0; i < rateCount; i++) {
		mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
	}

	if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
		error = mpg123_strerror(mh);
		return false;
	}
	long rate = 0;
	int channels = 0, encoding = 0;
	if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
	    encoding != MPG123_ENC_FLOAT_32) {
		error = "no MPEG audio frames found";
		return false;
	}

	// From here on every frame comes out in the stream's first format: a damaged header that
	// claims another rate or channel count is converted, not taken as a new stream. No limit on how
	// far the decoder looks for the next good frame header, as players do.
	mpg123_format_none(mh);
	mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
	mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0);

	// The length comes from the file's own header: trust it for reserving only while it is sane
	// (an hour at most), so a damaged or hostile header cannot ask for a huge allocation.
	const off_t estimate = mpg123_length(mh);
	if (estimate > 0 && estimate <= off_t(rate) * 3600) pcm.samples.reserve(size_t(estimate) * size_t(channels));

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
			if (r != rate || c != channels || e != MPG123_ENC_FLOAT_32) {
				error = "the decoder changed its output format";
				pcm = ofSoundPcm();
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
		pcm = ofSoundPcm();
		return false;
	}

	// Drop a partial trailing frame and any non-finite samples a damaged frame may give.
	pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % size_t(channels));
	for (float& s : pcm.samples) {
		if (!std::isfinite(s)) s = 0.0f;
	}
	pcm.sampleRate = int(rate);
	pcm.channels = channels;
	if (pcm.empty()) {
		error = "no decodable audio";
		pcm = ofSoundPcm();
		return false;
	}
	return true;
}
