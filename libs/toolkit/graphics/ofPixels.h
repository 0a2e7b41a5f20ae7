/*
 * Declares ofPixels_, a row-major image buffer of interleaved channels, and the helpers that map
 * image types to channel counts and back. Once allocated, the buffer holds exactly width × height
 * × channels elements.
 */
#pragma once

#include <vector>

#include "ofColor.h"
#include "ofConstants.h"

// Interleaved pixels, row 0 = top row of the image, tightly packed.
template <typename PixelType>
class ofPixels_ {
public:
	ofPixels_() = default;

	void allocate(int w, int h, int channels);
	void allocate(int w, int h, ofImageType type);
	void setFromPixels(const PixelType* src, int w, int h, int channels);
	void setFromPixels(const PixelType* src, int w, int h, ofImageType type);
	void clear();
	void set(PixelType value);

	// Empty means a dimension is zero, which is the state after clear or a refused allocate.
	bool isAllocated() const { return width > 0 && height > 0 && channels > 0; }
	PixelType* getPixels() { return data.data(); }
	const PixelType* getPixels() const { return data.data(); }
	// Indexes raw elements, not pixels, with no bounds check.
	PixelType& operator[](size_t i) { return data[i]; }
	const PixelType& operator[](size_t i) const { return data[i]; }
	size_t size() const { return data.size(); }

	int getWidth() const { return width; }
	int getHeight() const { return height; }
	int getNumChannels() const { return channels; }
	int getBytesPerChannel() const { return sizeof(PixelType); }
	int getBytesPerPixel() const { return channels * static_cast<int>(sizeof(PixelType)); }
	int getBitsPerPixel() const { return getBytesPerPixel() * 8; }
	ofImageType getImageType() const;
	// Gives the element index of the first channel of (x, y). For a 4-channel image 10 wide, (2,
	// 1) gives (1 × 10 + 2) × 4 = 48.
	int getPixelIndex(int x, int y) const { return (y * width + x) * channels; }

	ofColor_<PixelType> getColor(int x, int y) const;
	void setColor(int x, int y, const ofColor_<PixelType>& c);
	void setColor(const ofColor_<PixelType>& c);

	void mirror(bool vertically, bool horizontal);
	void mirrorTo(ofPixels_<PixelType>& dst, bool vertically, bool horizontal) const;
	void swapRgb();
	void crop(int x, int y, int w, int h);
	void cropTo(ofPixels_<PixelType>& dst, int x, int y, int w, int h) const;
	// Converts to 1, 3 or 4 channels (grey = luminance of RGB; alpha 255 when added).
	void setImageType(ofImageType type);
	// Bilinear rescale.
	void resize(int w, int h);

private:
	std::vector<PixelType> data;
	int width = 0;
	int height = 0;
	int channels = 0;
};

typedef ofPixels_<unsigned char> ofPixels;
typedef ofPixels_<float> ofFloatPixels;
typedef ofPixels_<unsigned short> ofShortPixels;
typedef ofPixels& ofPixelsRef;

int ofChannelsFromImageType(ofImageType type);
ofImageType ofImageTypeFromChannels(int channels);
