/*
 * Gives the track suites a throwaway data folder, which is made under the system temp directory
 * and pointed at by the data path while it lives, and reads whitespace-separated onset lists into
 * vectors.
 */
#include "TrackTestSupport.h"

#include <fstream>
#include <random>

#include "ofUtils.h"

namespace tracktest {

ScratchDataDir::ScratchDataDir() {
	std::random_device rd;
	dir = std::filesystem::temp_directory_path() / ("kelvory-track-" + std::to_string(rd()));
	std::filesystem::create_directories(dir);
	ofSetDataPathRoot(dir.string() + "/");
}

ScratchDataDir::~ScratchDataDir() {
	std::error_code ec;
	std::filesystem::remove_all(dir, ec);
}

void ScratchDataDir::write(const std::string& name, const std::string& content) const {
	std::ofstream(dir / name, std::ios::binary) << content;
}

void ScratchDataDir::copyFixture(const std::string& fixtureName, const std::string& as) const {
	std::filesystem::copy_file(fixture(fixtureName), dir / as, std::filesystem::copy_options::overwrite_existing);
}

std::vector<double> groundTruth(const std::string& name) {
	std::ifstream in(std::string(KELVORY_SOURCE_DIR) + "/tools/assets/track/" + name);
	std::vector<double> times;
	// Reading stops at the first token that is not a number, so a missing or unreadable file gives
	// an empty list.
	for (double t; in >> t;) times.push_back(t);
	return times;
}

} // namespace tracktest
