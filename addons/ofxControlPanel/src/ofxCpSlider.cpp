#include "ofxCpSlider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <limits>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxCpSettingsFile.h"
#include "ofxCpTheme.h"

namespace {

float parseValue(const std::string& text, float) { return ofToFloat(text); }

// Whole numbers: the number read, truncated; beyond int's range the nearest end (a plain cast
// would be undefined).
int parseValue(const std::string& text, int current) {
	const double v = ofToDouble(text);
	if (std::isnan(v)) return current;
	if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
	if (v <= static_cast<double>(std::numeric_limits<int>::lowest())) return std::numeric_limits<int>::lowest();
	return static_cast<int>(v);
}

// "nan", "-inf", "Infinity" ...: the stream reads them as 0, so they are told apart by their text.
bool namesNonFinite(const std::string& text) {
	std::size_t i = text.find_first_not_of(" \t\r\n");
	if (i == std::string::npos) return false;
	if (text[i] == '+' || text[i] == '-') ++i;
	const std::string word = ofToLower(text.substr(i, 3));
	return word == "nan" || word == "inf";
}

// A file's text as one short log line shows it.
std::string shown(const std::string& text) {
	std::string out;
	for (char c : text.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
	return text.size() > 40 ? out + "..." : out;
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
	if (!(range > 0) || !std::isfinite(range)) return 0;
	const double t = (static_cast<double>(value) - static_cast<double>(min)) / range;
	if (std::isnan(t)) return 0;
	return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

template <typename T>
T ofxCpSlider<T>::valueAt(float fraction, T min, T max) {
	const double t = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
	const double v = static_cast<double>(min) + t * (static_cast<double>(max) - static_cast<double>(min));
	if constexpr (std::is_integral<T>::value) return static_cast<T>(std::lround(v));
	return static_cast<T>(v);
}

template <typename T>
void ofxCpSlider<T>::draw(const ofRectangle& r, bool hover, bool active) {
	const std::string value = formatValue(parameter.get());
	const float valueWidth = textWidth(value);
	ofSetColor(hover || active ? ofxCpTheme::titleText() : ofxCpTheme::text());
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
	setFromPointer(x, r);
}

template <typename T>
void ofxCpSlider<T>::setFromPointer(float x, const ofRectangle& r) {
	const T min = parameter.getMin(), max = parameter.getMax();
	const double range = static_cast<double>(max) - static_cast<double>(min);
	if (!(range > 0) || !std::isfinite(range)) return; // nothing to map the pointer onto
	const ofRectangle bar = barRect(r);
	parameter.set(valueAt((x - bar.x) / bar.width, min, max));
}

template <typename T>
T ofxCpSlider<T>::valueFromText(const std::string& text, T current, T min, T max, std::string& why) {
	why.clear();
	if (namesNonFinite(text)) {
		why = "not a number";
		return current;
	}
	const T v = parseValue(text, current);
	if constexpr (!std::is_integral<T>::value) {
		if (!std::isfinite(v)) {
			why = "not a number";
			return current;
		}
	}
	if (!(min <= max)) return v; // no range to hold it to
	if (v < min || v > max) {
		const T held = std::clamp(v, min, max);
		// A bound with more digits than the file keeps is saved rounded past itself: that is the
		// bound, not a fault.
		if (formatValue(held) != formatValue(v)) why = "outside " + formatValue(min) + ".." + formatValue(max);
		return held;
	}
	return v;
}

template <typename T>
void ofxCpSlider<T>::readValue(ofxXmlSettings& doc, const std::string& path, const std::string& file) {
	std::string text;
	if (!ofxCpSettingsFile::readText(doc, path, text)) return;
	std::string why;
	const T v = valueFromText(text, parameter.get(), parameter.getMin(), parameter.getMax(), why);
	if (!why.empty()) {
		ofLogWarning("ofxControlPanel") << "loadSettings(): \"" << file << "\": " << path << " is \"" << shown(text)
		                                << "\", " << why << ": using " << formatValue(v);
	}
	parameter.set(v);
}

template <typename T>
void ofxCpSlider<T>::writeValue(ofxXmlSettings& doc, const std::string& path) const {
	doc.setValue(path, formatValue(parameter.get()));
}

template class ofxCpSlider<float>;
template class ofxCpSlider<int>;
