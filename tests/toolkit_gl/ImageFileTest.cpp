// PNG save and load keep size, channels and every byte; bad files fail cleanly.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "ofImage.h"
#include "ofPixels.h"

namespace {

// Each call rebuilds the same path from the process id, so separate test processes get separate
// directories. create_directories does nothing if the directory already exists, so every caller
// shares one folder.
std::filesystem::path tempDir() {
	std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kelvory_png_" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	return dir;
}

// Removes the files the tests wrote.
class TempDirCleanup : public ::testing::Environment {
public:
	// Runs once after every test has finished. The error_code overload makes a failed removal a
	// silent no-op instead of an exception. Calling tempDir() here recreates the folder before it
	// is deleted.
	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(tempDir(), ec);
	}
};
// gtest takes ownership of the environment. The pointer is kept only so the registration can
// happen at namespace scope during static initialisation.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new TempDirCleanup);

class PngRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(PngRoundTrip, KeepsEveryByte) {
	const int channels = GetParam();
	ofPixels pix;
	// With 3 channels a row is 21 bytes, and 5 rows make 105 bytes.
	pix.allocate(7, 5, channels); // odd width: rows are not 4-byte aligned
	// Consecutive bytes differ by 37 mod 256, so a swapped or shifted byte changes the value. For
	// example, i = 0 gives 11, i = 1 gives 48, and i = 7 gives 270 % 256 = 14.
	for (size_t i = 0; i < pix.size(); ++i) pix[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
	// tempDir() creates only the base folder, so the first save must succeed even though sub/dir
	// does not exist yet.
	std::string file = (tempDir() / ("sub/dir/img" + std::to_string(channels) + ".png")).string();
	ASSERT_TRUE(ofSaveImage(pix, file));

	ofPixels back;
	ASSERT_TRUE(ofLoadImage(back, file));
	ASSERT_EQ(back.getWidth(), 7);
	ASSERT_EQ(back.getHeight(), 5);
	ASSERT_EQ(back.getNumChannels(), channels);
	// ASSERT stops at the first mismatching byte and reports its index.
	for (size_t i = 0; i < pix.size(); ++i) ASSERT_EQ(back[i], pix[i]) << "byte " << i;
}

// Any parameter other than 1 or 3 would be named Rgba.
INSTANTIATE_TEST_SUITE_P(Channels, PngRoundTrip, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
	                         return info.param == 1 ? "Grey" : info.param == 3 ? "Rgb" : "Rgba";
                         });

// Writes a one-row PNG of the given layout with libpng directly.
void writeRawPng(const std::string& file, int width, int colorType, int bitDepth, const std::vector<unsigned char>& row,
                 const std::vector<png_color>& palette = {}, const std::vector<unsigned char>& trns = {}) {
	// If the file cannot be opened, the ASSERT returns from this helper only, and the caller's
	// load then fails.
	FILE* fp = std::fopen(file.c_str(), "wb");
	ASSERT_NE(fp, nullptr);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, fp);
	// The height is fixed at 1, so row must hold width samples packed at bitDepth bits each.
	png_set_IHDR(png, info, width, 1, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
	             PNG_FILTER_TYPE_DEFAULT);
	if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
	// The tRNS table may be shorter than the palette. The trans-colour argument is null because
	// only palette images use this table here.
	if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
	png_write_info(png, info);
	png_write_row(png, row.data());
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	std::fclose(fp);
}

// row is the raw packed scanline written to disk. channels and expected describe what ofLoadImage
// must hand back.
struct LayoutCase {
	const char* name;
	int colorType;
	int bitDepth;
	std::vector<unsigned char> row;
	bool withPalette;
	int channels;
	std::vector<unsigned char> expected;
};

class PngLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PngLayouts, BecomeEightBitGreyRgbOrRgba) {
	const LayoutCase& c = GetParam();
	std::string file = (tempDir() / (std::string(c.name) + ".png")).string();
	std::vector<png_color> palette;
	std::vector<unsigned char> trns;
	if (c.withPalette) {
		// Two palette entries but only one alpha value, so entry 1 has no tRNS entry.
		palette = {{10, 20, 30}, {40, 50, 60}};
		trns = {128};
	}
	// Every layout is 2 pixels wide and 1 row high.
	writeRawPng(file, 2, c.colorType, c.bitDepth, c.row, palette, trns);
	ofPixels pix;
	ASSERT_TRUE(ofLoadImage(pix, file));
	ASSERT_EQ(pix.getNumChannels(), c.channels);
	ASSERT_EQ(pix.size(), c.expected.size());
	for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(pix[i], c.expected[i]) << "byte " << i;
}

// Rgb16 has 2 pixels × 3 samples × 2 bytes = 12 bytes, and the expected output keeps every first
// byte. In Grey2, 0xC0 is binary 11 00 0000: pixel 0 is 3, which stretches to 255, pixel 1 is 0,
// and the low bits are padding.
INSTANTIATE_TEST_SUITE_P(
        Files, PngLayouts,
        ::testing::Values(
                // 16-bit samples keep their high byte, with no gamma change.
                LayoutCase{"Rgb16",
                           PNG_COLOR_TYPE_RGB,
                           16,
                           {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
                           false,
                           3,
                           {0x12, 0x80, 0xFF, 0x01, 0x03, 0x05}},
                // Two-bit grey stretches to 8 bits and stays one channel.
                LayoutCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, {0xC0}, false, 1, {255, 0}},
                // Grey with alpha becomes RGBA.
                LayoutCase{"GreyAlpha",
                           PNG_COLOR_TYPE_GRAY_ALPHA,
                           8,
                           {7, 200, 9, 100},
                           false,
                           4,
                           {7, 7, 7, 200, 9, 9, 9, 100}},
                // A palette with transparency becomes RGBA; entries past the tRNS table are opaque.
                LayoutCase{
                        "PaletteTrns", PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, true, 4, {10, 20, 30, 128, 40, 50, 60, 255}}),
        [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(PngFiles, FailuresLeaveNothingBehind) {
	ofPixels pix;
	// A failed load must leave the pixels unallocated.
	EXPECT_FALSE(ofLoadImage(pix, (tempDir() / "missing.png").string()));
	EXPECT_FALSE(pix.isAllocated());

	std::string garbage = (tempDir() / "garbage.png").string();
	// The temporary stream writes and closes at the end of this statement, before the load reads
	// the file.
	std::ofstream(garbage) << "not a png at all";
	EXPECT_FALSE(ofLoadImage(pix, garbage));

	ofImage img;
	EXPECT_FALSE(img.loadImage(garbage));
	EXPECT_FALSE(img.isAllocated());
	EXPECT_EQ(img.getWidth(), 0);

	// Empty pixels are refused, and no file may be created.
	EXPECT_FALSE(ofSaveImage(ofPixels(), (tempDir() / "empty.png").string()));
	EXPECT_FALSE(std::filesystem::exists(tempDir() / "empty.png"));
}

TEST(Pixels, MirrorAndColours) {
	ofPixels pix;
	pix.allocate(2, 2, 3);
	pix.setColor(0, 0, ofColor(255, 0, 0));
	pix.setColor(1, 1, ofColor(0, 0, 255));
	ofPixels v;
	// The first flag flips rows, so red at (0,0) lands at (0,1).
	pix.mirrorTo(v, true, false);
	EXPECT_EQ(v.getColor(0, 1), ofColor(255, 0, 0));
	ofPixels both = pix;
	// Flipping both ways moves blue from (1,1) to (0,0).
	both.mirror(true, true);
	EXPECT_EQ(both.getColor(0, 0), ofColor(0, 0, 255));
	// swapRgb exchanges the red and blue bytes, so the red pixel reads as (0,0,255).
	pix.swapRgb();
	EXPECT_EQ(pix.getColor(0, 0), ofColor(0, 0, 255));
	EXPECT_EQ(pix.getImageType(), OF_IMAGE_COLOR);
	EXPECT_EQ(pix.getColor(5, 5), ofColor()); // outside: default, no read past the buffer
}

} // namespace
