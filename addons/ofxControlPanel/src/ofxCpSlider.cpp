/*
 * Implements the float and int sliders. Drawing maps the parameter's value to a filled fraction of
 * the bar, and presses and drags map the pointer's x back to a value. The settings file reads and
 * writes the value as text. Both mappings compute in double, so max minus min is formed without
 * int overflow. Only the float and int forms are compiled here, matching the header's extern
 * declarations.
 */
#include "ofxCpSlider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <limits>

#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxCpSettingsFile.h"
#include "ofxCpTheme.h"

namespace {

// What the document's number conversion gives, as the parameter's type: ints truncated, and beyond
// int's range the nearest end (a plain cast would be undefined).
float fromNumber(double v, float) { return static_cast<float>(v); }
int fromNumber(double v, int) {
	// NaN has no int, so it reads as 0. 3e10 gives the int maximum, and -2.7 truncates to -2.
	if (std::isnan(v)) return 0;
	if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
	if (v <= static_cast<double>(std::numeric_limits<int>::lowest())) return std::numeric_limits<int>::lowest();
	return static_cast<int>(v);
}

std::string formatValue(float v) { return ofxCpSettingsFile::valueText(v); }
std::string formatValue(int v) { return ofxCpSettingsFile::valueText(v); }

} // namespace

template <typename T>
ofxCpSlider<T>::ofxCpSlider(const ofParameter<T>& parameter)
    : ofxCpControl(parameter.getName()), parameter(parameter) {}

template <typename T>
float ofxCpSlider<T>::getHeight(float) const {
	return ofxCpTheme::kTextHeight + 2 + ofxCpTheme::kBarHeight;
}

template <typename T>
ofRectangle ofxCpSlider<T>::barRect(const ofRectangle& r) {
	return ofRectangle(r.x, r.y + ofxCpTheme::kTextHeight + 2, r.width, ofxCpTheme::kBarHeight);
}

template <typename T>
float ofxCpSlider<T>::fraction(T value, T min, T max) {
	const double range = static_cast<double>(max) - static_cast<double>(min);
	// A range that is zero, negative, NaN or infinite leaves the bar empty. For example, 5 in
	// 0..10 gives 0.5, and 15 is held at 1.
	if (!(range > 0) || !std::isfinite(range)) return 0;
	const double t = (static_cast<double>(value) - static_cast<double>(min)) / range;
	if (std::isnan(t)) return 0;
	return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

template <typename T>
T ofxCpSlider<T>::valueAt(float fraction, T min, T max) {
	const double t = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
	const double v = static_cast<double>(min) + t * (static_cast<double>(max) - static_cast<double>(min));
	// Fraction 0.26 in 0..10 gives 2.6, which an int slider rounds to 3 and a float slider keeps.
	if constexpr (std::is_integral<T>::value) return static_cast<T>(std::lround(v));
	return static_cast<T>(v);
}

template <typename T>
void ofxCpSlider<T>::draw(const ofRectangle& r, bool hover, bool active) {
	const std::string value = formatValue(parameter.get());
	const float valueWidth = textWidth(value);
	ofSetColor(hover || active ? ofxCpTheme::titleText() : ofxCpTheme::text());
	// The name is cut to leave room for the right-aligned value plus one character's gap.
	drawText(fitText(getName(), r.width - valueWidth - ofxCpTheme::kCharWidth), r.x, r.y);
	ofSetColor(ofxCpTheme::valueText());
	drawText(value, r.x + r.width - valueWidth, r.y);

	const ofRectangle bar = barRect(r);
	ofFill();
	ofSetColor(hover || active ? ofxCpTheme::trackHover() : ofxCpTheme::track());
	ofRect(bar);
	const float f = fraction(parameter.get(), parameter.getMin(), parameter.getMax());
	ofSetColor(active ? ofxCpTheme::fillActive() : ofxCpTheme::fill());
	if (f > 0) ofRect(bar.x, bar.y, bar.width * f, bar.height);
	if (hover || active) {
		// A handle at the value, so the grabbed place shows.
		ofSetColor(ofxCpTheme::titleText());
		// A two-pixel handle, one pixel taller than the bar at each end, centred on the fill's
		// edge.
		ofRect(bar.x + bar.width * f - 1, bar.y - 1, 2, bar.height + 2);
	}
}

template <typename T>
bool ofxCpSlider<T>::mousePressed(float x, float y, const ofRectangle& r) {
	if (!r.inside(x, y)) return false;
	setFromPointer(x, r);
	return true;
}

template <typename T>
void ofxCpSlider<T>::mouseDragged(float x, float, const ofRectangle& r) {
	// valueAt clamps the fraction, so dragging past either end of the bar stops the value at min
	// or max.
	setFromPointer(x, r);
}

template <typename T>
void ofxCpSlider<T>::setFromPointer(float x, const ofRectangle& r) {
	const T min = parameter.getMin(), max = parameter.getMax();
	const double range = static_cast<double>(max) - static_cast<double>(min);
	if (!(range > 0) || !std::isfinite(range)) return; // nothing to map the pointer onto
	const ofRectangle bar = barRect(r);
	// With the bar from x 10 to 210, a pointer at 60 gives fraction 0.25, which is 25 in a 0..100
	// range.
	parameter.set(valueAt((x - bar.x) / bar.width, min, max));
}

template <typename T>
void ofxCpSlider<T>::readValue(ofxXmlSettings& doc, const std::string& path) {
	// Taken as the document reads it, also outside the slider's range.
	std::string text;
	// An absent element, or one without text, leaves the parameter unchanged. Otherwise the number
	// is read with the current value as fallback.
	if (!ofxCpSettingsFile::readText(doc, path, text)) return;
	parameter.set(fromNumber(doc.getValue(path, static_cast<double>(parameter.get())), T()));
}

template <typename T>
void ofxCpSlider<T>::writeValue(ofxXmlSettings& doc, const std::string& path) const {
	// Writes the same text the slider shows beside its name.
	doc.setValue(path, formatValue(parameter.get()));
}

// Only these two types are instantiated, so another T would not link.
template class ofxCpSlider<float>;
template class ofxCpSlider<int>;
