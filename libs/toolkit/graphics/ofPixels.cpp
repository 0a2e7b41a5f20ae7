/*
 * Implements ofPixels_ operations over a tightly packed interleaved buffer. Operations that change
 * the shape build a fresh ofPixels_ and move it in, so the source stays readable during the copy
 * and mirrorTo or cropTo may target *this. Reads and writes at coordinates outside the image are
 * ignored.
 */
#include "ofPixels.h"

#include <algorithm>
#include <cmath>

// Gives the channels per image type; unlisted types give 0, which allocate treats as empty.
int ofChannelsFromImageType(ofImageType type) {
	switch (type) {
		case OF_IMAGE_GRAYSCALE:
			return 1;
		case OF_IMAGE_COLOR:
			return 3;
		case OF_IMAGE_COLOR_ALPHA:
			return 4;
		default:
			return 0;
	}
}

ofImageType ofImageTypeFromChannels(int channels) {
	switch (channels) {
		case 1:
			return OF_IMAGE_GRAYSCALE;
		case 3:
			return OF_IMAGE_COLOR;
		case 4:
			return OF_IMAGE_COLOR_ALPHA;
		default:
			return OF_IMAGE_UNDEFINED;
	}
}

template <typename T>
void ofPixels_<T>::allocate(int w, int h, int ch) {
	// Any non-positive dimension leaves the pixels empty instead of allocating.
	if (w <= 0 || h <= 0 || ch <= 0) {
		clear();
		return;
	}
	width = w;
	height = h;
	channels = ch;
	// Zero-fills the buffer; the size_t product keeps w × h × ch out of int arithmetic.
	data.assign(static_cast<size_t>(w) * h * ch, T(0));
}

template <typename T>
void ofPixels_<T>::allocate(int w, int h, ofImageType type) {
	allocate(w, h, ofChannelsFromImageType(type));
}

template <typename T>
void ofPixels_<T>::setFromPixels(const T* src, int w, int h, int ch) {
	allocate(w, h, ch);
	// src must hold w × h × channels values; a null src leaves the zero fill in place.
	if (isAllocated() && src) {
		std::copy(src, src + data.size(), data.begin());
	}
}

template <typename T>
void ofPixels_<T>::setFromPixels(const T* src, int w, int h, ofImageType type) {
	setFromPixels(src, w, h, ofChannelsFromImageType(type));
}

template <typename T>
void ofPixels_<T>::clear() {
	data.clear();
	// Releases the memory as well as the size.
	data.shrink_to_fit();
	width = height = channels = 0;
}

template <typename T>
void ofPixels_<T>::set(T value) {
	std::fill(data.begin(), data.end(), value);
}

template <typename T>
ofImageType ofPixels_<T>::getImageType() const {
	return ofImageTypeFromChannels(channels);
}

template <typename T>
ofColor_<T> ofPixels_<T>::getColor(int x, int y) const {
	ofColor_<T> c;
	// Out-of-range reads return a default-constructed colour.
	if (!isAllocated() || x < 0 || y < 0 || x >= width || y >= height) {
		return c;
	}
	const T* p = &data[getPixelIndex(x, y)];
	switch (channels) {
		case 1:
			c.set(p[0], p[0], p[0]);
			break;
		case 2:
			c.set(p[0], p[0], p[0], p[1]);
			break;
		case 3:
			c.set(p[0], p[1], p[2]);
			break;
		default:
			c.set(p[0], p[1], p[2], p[3]);
			break;
	}
	return c;
}

template <typename T>
void ofPixels_<T>::setColor(int x, int y, const ofColor_<T>& c) {
	if (!isAllocated() || x < 0 || y < 0 || x >= width || y >= height) {
		return;
	}
	T* p = &data[getPixelIndex(x, y)];
	switch (channels) {
		case 1:
			// Grey targets take the colour's brightness.
			p[0] = c.getBrightness();
			break;
		case 2:
			p[0] = c.getBrightness();
			p[1] = c.a;
			break;
		case 3:
			p[0] = c.r;
			p[1] = c.g;
			p[2] = c.b;
			break;
		default:
			p[0] = c.r;
			p[1] = c.g;
			p[2] = c.b;
			p[3] = c.a;
			break;
	}
}

template <typename T>
void ofPixels_<T>::setColor(const ofColor_<T>& c) {
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			setColor(x, y, c);
		}
	}
}

template <typename T>
void ofPixels_<T>::mirrorTo(ofPixels_<T>& dst, bool vertically, bool horizontal) const {
	// Builds the result in a separate buffer so that dst may be this object.
	ofPixels_<T> out;
	out.allocate(width, height, channels);
	for (int y = 0; y < height; ++y) {
		int sy = vertically ? height - 1 - y : y;
		for (int x = 0; x < width; ++x) {
			int sx = horizontal ? width - 1 - x : x;
			std::copy_n(&data[getPixelIndex(sx, sy)], channels, &out.data[out.getPixelIndex(x, y)]);
		}
	}
	dst = std::move(out);
}

template <typename T>
void ofPixels_<T>::mirror(bool vertically, bool horizontal) {
	if (!isAllocated() || (!vertically && !horizontal)) {
		return;
	}
	mirrorTo(*this, vertically, horizontal);
}

template <typename T>
void ofPixels_<T>::swapRgb() {
	if (channels < 3) {
		return;
	}
	for (size_t i = 0; i + 2 < data.size(); i += channels) {
		std::swap(data[i], data[i + 2]);
	}
}

template <typename T>
void ofPixels_<T>::cropTo(ofPixels_<T>& dst, int x, int y, int w, int h) const {
	// Clamps the rectangle to the image: for a 10-wide image, x 8 with w 5 gives w 2. A rectangle
	// starting past the image's width or height gives a non-positive size, and allocate then
	// leaves the result empty.
	x = std::max(0, x);
	y = std::max(0, y);
	w = std::min(w, width - x);
	h = std::min(h, height - y);
	ofPixels_<T> out;
	out.allocate(w, h, channels);
	for (int row = 0; row < out.height; ++row) {
		std::copy_n(&data[getPixelIndex(x, y + row)], w * channels, &out.data[out.getPixelIndex(0, row)]);
	}
	dst = std::move(out);
}

template <typename T>
void ofPixels_<T>::crop(int x, int y, int w, int h) {
	cropTo(*this, x, y, w, h);
}

template <typename T>
void ofPixels_<T>::setImageType(ofImageType type) {
	int want = ofChannelsFromImageType(type);
	// Unknown target types, or the same channel count, leave the pixels unchanged.
	if (!isAllocated() || want == 0 || want == channels) {
		return;
	}
	ofPixels_<T> out;
	out.allocate(width, height, want);
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			const T* s = &data[getPixelIndex(x, y)];
			T* d = &out.data[out.getPixelIndex(x, y)];
			// One- and two-channel sources use their grey value for r, g and b; a two-channel
			// source supplies its second value as alpha.
			double r = s[0], g = channels >= 3 ? s[1] : s[0], b = channels >= 3 ? s[2] : s[0];
			T a = channels == 4 ? s[3] : (channels == 2 ? s[1] : ofColor_<T>::limit());
			if (want == 1) {
				// Uses the Rec. 709 luminance weights.
				d[0] = static_cast<T>(0.2126 * r + 0.7152 * g + 0.0722 * b);
			} else {
				d[0] = static_cast<T>(r);
				d[1] = static_cast<T>(g);
				d[2] = static_cast<T>(b);
				if (want == 4) d[3] = a;
			}
		}
	}
	*this = std::move(out);
}

template <typename T>
void ofPixels_<T>::resize(int w, int h) {
	if (!isAllocated() || w <= 0 || h <= 0) {
		return;
	}
	ofPixels_<T> out;
	out.allocate(w, h, channels);
	for (int y = 0; y < h; ++y) {
		// Maps output pixel centres to source coordinates. Halving a 4-wide row, output x 0 gives
		// fx = 0.5 × 4 / 2 − 0.5 = 0.5, which blends source pixels 0 and 1 equally. Neighbours
		// past the edge clamp to the last row or column.
		float fy = std::max(0.f, (y + 0.5f) * height / h - 0.5f);
		int y0 = std::min(static_cast<int>(fy), height - 1);
		int y1 = std::min(y0 + 1, height - 1);
		float ty = fy - y0;
		for (int x = 0; x < w; ++x) {
			float fx = std::max(0.f, (x + 0.5f) * width / w - 0.5f);
			int x0 = std::min(static_cast<int>(fx), width - 1);
			int x1 = std::min(x0 + 1, width - 1);
			float tx = fx - x0;
			for (int c = 0; c < channels; ++c) {
				float a = data[getPixelIndex(x0, y0) + c] * (1 - tx) + data[getPixelIndex(x1, y0) + c] * tx;
				float b = data[getPixelIndex(x0, y1) + c] * (1 - tx) + data[getPixelIndex(x1, y1) + c] * tx;
				// Integer types add 0.5 so the cast rounds to nearest; float results are kept as
				// computed.
				out.data[out.getPixelIndex(x, y) + c] =
				        static_cast<T>(a * (1 - ty) + b * ty + (std::is_floating_point<T>::value ? 0.f : 0.5f));
			}
		}
	}
	*this = std::move(out);
}

// Only these three element types are instantiated here, matching the typedefs in the header.
template class ofPixels_<unsigned char>;
template class ofPixels_<float>;
template class ofPixels_<unsigned short>;
