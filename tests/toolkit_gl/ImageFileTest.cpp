// PNG save and load keep size, channels and every byte; bad files fail cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ofImage.h"
#include "ofPixels.h"

namespace {

std::filesystem::path tempDir() {
	std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kelvory_png_" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	return dir;
}

class PngRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(PngRoundTrip, KeepsEveryByte) {
	const int channels = GetParam();
	ofPixels pix;
	pix.allocate(7, 5, channels);  // odd width: rows are not 4-byte aligned
	for (size_t i = 0; i < pix.size(); ++i) pix[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
	std::string file = (tempDir() / ("sub/dir/img" + std::to_string(channels) + ".png")).string();
	ASSERT_TRUE(ofSaveImage(pix, file));

	ofPixels back;
	ASSERT_TRUE(ofLoadImage(back, file));
	ASSERT_EQ(back.getWidth(), 7);
	ASSERT_EQ(back.getHeight(), 5);
	ASSERT_EQ(back.getNumChannels(), channels);
	for (size_t i = 0; i < pix.size(); ++i) ASSERT_EQ(back[i], pix[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Channels, PngRoundTrip, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
	                         return info.param == 1 ? "Grey" : info.param == 3 ? "Rgb" : "Rgba";
                         });

TEST(PngFiles, FailuresLeaveNothingBehind) {
	ofPixels pix;
	EXPECT_FALSE(ofLoadImage(pix, (tempDir() / "missing.png").string()));
	EXPECT_FALSE(pix.isAllocated());

	std::string garbage = (tempDir() / "garbage.png").string();
	std::ofstream(garbage) << "not a png at all";
	EXPECT_FALSE(ofLoadImage(pix, garbage));

	ofImage img;
	EXPECT_FALSE(img.loadImage(garbage));
	EXPECT_FALSE(img.isAllocated());
	EXPECT_EQ(img.getWidth(), 0);

	EXPECT_FALSE(ofSaveImage(ofPixels(), (tempDir() / "empty.png").string()));
	EXPECT_FALSE(std::filesystem::exists(tempDir() / "empty.png"));
}

TEST(Pixels, MirrorAndColours) {
	ofPixels pix;
	pix.allocate(2, 2, 3);
	pix.setColor(0, 0, ofColor(255, 0, 0));
	pix.setColor(1, 1, ofColor(0, 0, 255));
	ofPixels v;
	pix.mirrorTo(v, true, false);
	EXPECT_EQ(v.getColor(0, 1), ofColor(255, 0, 0));
	ofPixels both = pix;
	both.mirror(true, true);
	EXPECT_EQ(both.getColor(0, 0), ofColor(0, 0, 255));
	pix.swapRgb();
	EXPECT_EQ(pix.getColor(0, 0), ofColor(0, 0, 255));
	EXPECT_EQ(pix.getImageType(), OF_IMAGE_COLOR);
	EXPECT_EQ(pix.getColor(5, 5), ofColor());  // outside: default, no read past the buffer
}

}  // namespace
