/*
 * Every channel operation works in float. Values are read as float, computed, and written back
 * through fromFloat, which clamps and truncates for integer types and passes floats through
 * unchanged. limit() is the full-scale value of each type; HSB, arithmetic, inversion and the
 * converting constructor all scale against it. No HSB state is stored: getHsb derives it from RGB
 * and setHsb writes it back, so each HSB setter is a read-modify-write through both. The named
 * colour constants are built from limit(), once per PixelType.
 */
#pragma once

#include "ofConstants.h"

#include <limits>
#include <type_traits>

// RGBA colour with channels of type PixelType: unsigned char (ofColor, 0..255),
// float (ofFloatColor, 0..1) or unsigned short (ofShortColor, 0..65535).
// Values stored into an integer colour are truncated, not rounded.
template <typename PixelType>
class ofColor_ {
public:
	PixelType r, g, b, a;

	static constexpr float limit() {
		return std::is_floating_point<PixelType>::value ? 1.0f : float(std::numeric_limits<PixelType>::max());
	}

	// The default is opaque white, with every channel at limit().
	constexpr ofColor_() : r(fromFloat(limit())), g(fromFloat(limit())), b(fromFloat(limit())), a(fromFloat(limit())) {}
	constexpr ofColor_(float red, float green, float blue, float alpha = limit())
	    : r(fromFloat(red)), g(fromFloat(green)), b(fromFloat(blue)), a(fromFloat(alpha)) {}
	// A single number is a gray, not a red. ofColor(128) is a mid gray with full alpha.
	constexpr ofColor_(float gray, float alpha = limit())
	    : r(fromFloat(gray)), g(fromFloat(gray)), b(fromFloat(gray)), a(fromFloat(alpha)) {}
	// Keeps RGB and replaces alpha, so ofColor(c, 0) is c made fully transparent.
	ofColor_(const ofColor_<PixelType>& color, float alpha) : r(color.r), g(color.g), b(color.b), a(fromFloat(alpha)) {}
	ofColor_(const ofColor_<PixelType>& color) = default;
	ofColor_& operator=(const ofColor_<PixelType>& color) = default;

	// Scales by the ratio of the limits; a float source is clamped to 0..1 first.
	template <typename SrcType>
	ofColor_(const ofColor_<SrcType>& color) {
		// Example: an ofFloatColor channel of 0.5 into ofColor has factor 255, and 127.5 truncates
		// to 127. An ofColor channel of 255 into ofShortColor has factor 257, which gives 65535.
		const float factor = limit() / ofColor_<SrcType>::limit();
		for (int i = 0; i < 4; i++) {
			float v = float(color[i]);
			if (std::is_floating_point<SrcType>::value) v = v < 0 ? 0 : (v > 1 ? 1 : v);
			(*this)[i] = fromFloat(v * factor);
		}
	}
	template <typename SrcType>
	ofColor_& operator=(const ofColor_<SrcType>& color) {
		*this = ofColor_<PixelType>(color);
		return *this;
	}

	static ofColor_ fromHsb(float hue, float saturation, float brightness, float alpha = limit()) {
		// c starts as default white. A hue outside 0..limit therefore leaves white RGB here, and
		// only alpha is applied.
		ofColor_ c;
		c.setHsb(hue, saturation, brightness, alpha);
		return c;
	}
	static ofColor_ fromHex(int hexColor, float alpha = limit()) {
		ofColor_ c;
		c.setHex(hexColor, alpha);
		return c;
	}

	void set(float red, float green, float blue, float alpha = limit()) {
		r = fromFloat(red);
		g = fromFloat(green);
		b = fromFloat(blue);
		a = fromFloat(alpha);
	}
	void set(float gray, float alpha = limit()) { set(gray, gray, gray, alpha); }
	void set(const ofColor_<PixelType>& color) { *this = color; }

	// 0xRRGGBB; alpha is not part of it.
	void setHex(int hexColor, float alpha = limit()) {
		// Each byte passes through an 8-bit colour first so that the converting constructor
		// rescales it. Example: 0x336699 on an ofFloatColor gives 0.2, 0.4, 0.6.
		ofColor_<unsigned char> c8((hexColor >> 16) & 0xff, (hexColor >> 8) & 0xff, hexColor & 0xff);
		*this = ofColor_<PixelType>(c8);
		// The alpha produced by the conversion is overwritten here, so the alpha argument is taken
		// in this colour's own scale.
		a = fromFloat(alpha);
	}
	int getHex() const {
		// Downscales to 8 bits first, truncating. Example: a float channel of 0.5 becomes 0x7f.
		ofColor_<unsigned char> c8(*this);
		return (int(c8.r) << 16) | (int(c8.g) << 8) | int(c8.b);
	}

	ofColor_& clamp() {
		// For integer types this changes nothing, since their stored channels already lie in
		// 0..limit. It matters only for float colours, whose fromFloat does not clamp. Alpha is
		// included.
		for (int i = 0; i < 4; i++) (*this)[i] = fromFloat(clampF(float((*this)[i])));
		return *this;
	}
	ofColor_& invert() {
		// Alpha is left as it is. Example for ofColor: r 55 becomes 200.
		r = fromFloat(limit() - float(r));
		g = fromFloat(limit() - float(g));
		b = fromFloat(limit() - float(b));
		return *this;
	}
	// Scales RGB so that the brightest channel reaches the limit.
	ofColor_& normalize() {
		// Example for ofColor (100, 50, 0): brightness is 100, so the result is (255, 127, 0),
		// with 127.5 truncated.
		float brightness = getBrightness();
		// Black would divide by zero, so it is returned unchanged.
		if (brightness == 0) return *this;
		r = fromFloat(limit() * (float(r) / brightness));
		g = fromFloat(limit() * (float(g) / brightness));
		b = fromFloat(limit() * (float(b) / brightness));
		return *this;
	}
	// All four channels; amount is not clamped.
	ofColor_& lerp(const ofColor_<PixelType>& target, float amount) {
		// Example for ofColor: from 0 to 255 at amount 0.5 gives 127. At amount 1.5 the result
		// overshoots to 382.5, which fromFloat clamps to 255.
		float inv = 1.0f - amount;
		for (int i = 0; i < 4; i++) (*this)[i] = fromFloat(inv * float((*this)[i]) + amount * float(target[i]));
		return *this;
	}

	// Each getter copies this colour and applies the in-place version to the copy, leaving this
	// colour untouched.
	ofColor_ getClamped() const { return ofColor_(*this).clamp(); }
	ofColor_ getInverted() const { return ofColor_(*this).invert(); }
	ofColor_ getNormalized() const { return ofColor_(*this).normalize(); }
	ofColor_ getLerped(const ofColor_<PixelType>& target, float amount) const {
		return ofColor_(*this).lerp(target, amount);
	}

	// HSB with every component in 0..limit (hue too: red 0, green limit/3, blue 2*limit/3).
	float getHue() const {
		float h, s, br;
		getHsb(h, s, br);
		return h;
	}
	// Example: an ofColor hue of 85 and a float hue of 1/3 both give 120 degrees.
	float getHueAngle() const { return getHue() * 360.0f / limit(); }
	float getSaturation() const {
		float h, s, br;
		getHsb(h, s, br);
		return s;
	}
	// max(r, g, b), the HSB "value".
	float getBrightness() const { return float(std::max(r, std::max(g, b))); }
	// The plain mean of the three channels. Example: (255, 0, 0) gives 85.
	float getLightness() const { return (float(r) + float(g) + float(b)) / 3.0f; }
	void getHsb(float& hue, float& saturation, float& brightness) const {
		float max = getBrightness();
		float min = float(std::min(r, std::min(g, b)));
		brightness = max;
		// Grays, including black and white, have no defined hue, so hue and saturation both come
		// out 0.
		if (max == min) {
			hue = 0;
			saturation = 0;
			return;
		}
		float fr = float(r), fg = float(g), fb = float(b);
		float sixth;
		// sixth is the hue position in 0..6, one unit per sector between a primary and a
		// secondary. In the red sector a negative value, where blue is above green, wraps by
		// adding 6.
		if (fr == max) {
			sixth = (fg - fb) / (max - min);
			if (sixth < 0) sixth += 6.0f;
		} else if (fg == max) {
			sixth = 2.0f + (fb - fr) / (max - min);
		} else {
			sixth = 4.0f + (fr - fg) / (max - min);
		}
		// Example: ofColor (255, 0, 128) gives sixth -0.502, which wraps to 5.498. That yields hue
		// about 233.7, saturation 255 and brightness 255.
		hue = limit() * sixth / 6.0f;
		saturation = limit() * (max - min) / max;
	}

	// Keeps saturation and brightness as read from the current RGB. A gray reads as saturation 0,
	// so setHue leaves it gray.
	void setHue(float hue) {
		float h, s, br;
		getHsb(h, s, br);
		setHsb(hue, s, br);
	}
	void setHueAngle(float angle) { setHue(angle / 360.0f * limit()); }
	void setSaturation(float saturation) {
		float h, s, br;
		getHsb(h, s, br);
		setHsb(h, saturation, br);
	}
	// setBrightness(0) turns the colour black. After that its hue and saturation read as 0 and are
	// lost to later setters.
	void setBrightness(float brightness) {
		float h, s, br;
		getHsb(h, s, br);
		setHsb(h, s, brightness);
	}
	// Keeps the current alpha.
	void setHsb(float hue, float saturation, float brightness) { setHsb(hue, saturation, brightness, float(a)); }
	// A hue outside 0..limit leaves RGB as it was (only alpha is set).
	void setHsb(float hue, float saturation, float brightness, float alpha) {
		// Saturation and brightness are clamped, but hue is not. Alpha goes to fromFloat
		// unclamped, which clamps it only for integer types.
		saturation = clampF(saturation);
		brightness = clampF(brightness);
		a = fromFloat(alpha);
		if (brightness == 0) {
			r = g = b = fromFloat(0);
			return;
		}
		if (saturation == 0) {
			r = g = b = fromFloat(brightness);
			return;
		}
		// hueSix picks the sector (category), and rem is the position within it. A hue of exactly
		// limit gives category 6, which is red like 0. Example for ofColor hue 85, saturation 255,
		// brightness 255: category 2 and rem 0 make pv and tv both 0, which gives pure green (0,
		// 255, 0).
		float hueSix = hue * 6.0f / limit();
		float satNorm = saturation / limit();
		int category = int(std::floor(hueSix));
		float rem = hueSix - float(category);
		PixelType bv = fromFloat(brightness);
		PixelType pv = fromFloat((1.0f - satNorm) * brightness);
		PixelType qv = fromFloat((1.0f - satNorm * rem) * brightness);
		PixelType tv = fromFloat((1.0f - satNorm * (1.0f - rem)) * brightness);
		switch (category) {
			case 0:
			case 6:
				r = bv;
				g = tv;
				b = pv;
				break;
			case 1:
				r = qv;
				g = bv;
				b = pv;
				break;
			case 2:
				r = pv;
				g = bv;
				b = tv;
				break;
			case 3:
				r = pv;
				g = qv;
				b = bv;
				break;
			case 4:
				r = tv;
				g = pv;
				b = bv;
				break;
			case 5:
				r = bv;
				g = pv;
				b = qv;
				break;
			default:
				break;
		}
	}

	bool operator==(const ofColor_<PixelType>& color) const {
		return r == color.r && g == color.g && b == color.b && a == color.a;
	}
	bool operator!=(const ofColor_<PixelType>& color) const { return !(*this == color); }

	// Arithmetic touches RGB only and clamps each result to 0..limit.
	ofColor_ operator+(const ofColor_<PixelType>& c) const {
		// rgb() clamps each sum and keeps this colour's alpha. Example for ofColor: red 200 plus
		// red 100 gives 255, not a wrapped 44.
		return rgb(float(r) + float(c.r), float(g) + float(c.g), float(b) + float(c.b));
	}
	ofColor_ operator+(const float& v) const { return rgb(float(r) + v, float(g) + v, float(b) + v); }
	ofColor_& operator+=(const ofColor_<PixelType>& c) { return *this = *this + c; }
	ofColor_& operator+=(const float& v) { return *this = *this + v; }
	ofColor_ operator-(const ofColor_<PixelType>& c) const {
		return rgb(float(r) - float(c.r), float(g) - float(c.g), float(b) - float(c.b));
	}
	ofColor_ operator-(const float& v) const { return rgb(float(r) - v, float(g) - v, float(b) - v); }
	ofColor_& operator-=(const ofColor_<PixelType>& c) { return *this = *this - c; }
	ofColor_& operator-=(const float& v) { return *this = *this - v; }
	// Multiplies by the other colour's normalized channels.
	ofColor_ operator*(const ofColor_<PixelType>& c) const {
		// Example for ofColor: a channel of 200 times a channel of 128 gives 200 * 128/255 =
		// 100.39, stored as 100.
		return rgb(float(r) * (float(c.r) / limit()), float(g) * (float(c.g) / limit()),
		           float(b) * (float(c.b) / limit()));
	}
	ofColor_ operator*(const float& v) const { return rgb(float(r) * v, float(g) * v, float(b) * v); }
	ofColor_& operator*=(const ofColor_<PixelType>& c) { return *this = *this * c; }
	ofColor_& operator*=(const float& v) { return *this = *this * v; }
	// A zero divisor leaves the channel unchanged.
	ofColor_ operator/(const ofColor_<PixelType>& c) const {
		// Example for ofColor: a channel of 100 divided by a channel of 128 gives 100 * 255/128 =
		// 199.2, stored as 199.
		return rgb(divide(float(r), float(c.r) / limit()), divide(float(g), float(c.g) / limit()),
		           divide(float(b), float(c.b) / limit()));
	}
	ofColor_ operator/(const float& v) const {
		return rgb(divide(float(r), v), divide(float(g), v), divide(float(b), v));
	}
	ofColor_& operator/=(const ofColor_<PixelType>& c) { return *this = *this / c; }
	ofColor_& operator/=(const float& v) { return *this = *this / v; }

	// Indices 0, 1 and 2 give r, g and b. Every other index, including any past 3, gives a.
	const PixelType& operator[](std::size_t n) const { return n == 0 ? r : n == 1 ? g : n == 2 ? b : a; }
	PixelType& operator[](std::size_t n) { return n == 0 ? r : n == 1 ? g : n == 2 ? b : a; }

	friend std::ostream& operator<<(std::ostream& os, const ofColor_<PixelType>& color) {
		os << float(color.r) << ", " << float(color.g) << ", " << float(color.b) << ", " << float(color.a);
		return os;
	}
	// Reads what operator<< writes: four numbers, with two characters (the ", " separator) skipped
	// after each of the first three. Values go through fromFloat, so an integer colour clamps and
	// truncates what it reads.
	friend std::istream& operator>>(std::istream& is, ofColor_<PixelType>& color) {
		for (int i = 0; i < 4; i++) {
			float v = 0;
			is >> v;
			color[i] = fromFloat(v);
			if (i < 3) is.ignore(2);
		}
		return is;
	}

	static const ofColor_<PixelType> white, gray, black, red, green, blue, cyan, magenta, yellow;

private:
	// Integer channels truncate; out-of-range values are clamped first so the
	// conversion stays defined.
	static constexpr PixelType fromFloat(float v) {
		// v != v is true only for NaN, which becomes 0. Float colours pass through unclamped and
		// can hold values outside 0..1 until clamp() is called.
		if (std::is_floating_point<PixelType>::value) return PixelType(v);
		return PixelType(v != v ? 0.0f : v < 0 ? 0.0f : v > limit() ? limit() : v);
	}
	static constexpr float clampF(float v) { return v < 0 ? 0 : (v > limit() ? limit() : v); }
	static float divide(float v, float d) { return d == 0 ? v : v / d; }
	ofColor_ rgb(float red, float green, float blue) const {
		return ofColor_(clampF(red), clampF(green), clampF(blue), float(a));
	}
};

// Built from limit(), so each colour type gets its own full-scale values. For ofColor, gray is
// 255/2, which truncates to 127.
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::white(limit(), limit(), limit());
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::gray(limit() / 2, limit() / 2, limit() / 2);
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::black(0, 0, 0);
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::red(limit(), 0, 0);
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::green(0, limit(), 0);
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::blue(0, 0, limit());
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::cyan(0, limit(), limit());
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::magenta(limit(), 0, limit());
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::yellow(limit(), limit(), 0);

typedef ofColor_<unsigned char> ofColor;
typedef ofColor_<float> ofFloatColor;
typedef ofColor_<unsigned short> ofShortColor;
