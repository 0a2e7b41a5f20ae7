/*
 * Stores one typed record value in a variant together with a one-character type code: scalars as
 * int64 or double, strings, and arrays kept in the element type the code names. The factory
 * functions set code and value together. The accessors read the variant and give zero, an empty
 * string or an empty array when it holds another kind. Conversions from floating to integer types
 * clamp instead of overflowing.
 */
#include "fbx/Property.h"

#include <type_traits>
#include <utility>

namespace fbx {

namespace {

// Clamps a double into int64 range; the bounds sit just inside the int64 limits, so the cast can't
// overflow. The first test also catches NaN, which maps to 0. For example, 1e19 gives INT64_MAX
// and -1e19 gives INT64_MIN.
int64_t saturate(double d) {
	if (!(d > -9.2e18)) return d != d ? 0 : INT64_MIN;
	if (!(d < 9.2e18)) return INT64_MAX;
	return static_cast<int64_t>(d);
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

} // namespace

// Gives the bytes per element for an array type code, and 0 for codes that are not arrays.
int Property::arrayWidth(char c) {
	switch (c) {
		case 'b':
		case 'c':
			return 1;
		case 'y':
			return 2;
		case 'i':
		case 'f':
			return 4;
		case 'l':
		case 'd':
			return 8;
		default:
			return 0;
	}
}

Property Property::integer(char code, int64_t v) {
	Property p;
	p.code_ = code;
	p.value_ = v;
	return p;
}

Property Property::real(char code, double v) {
	Property p;
	p.code_ = code;
	p.value_ = v;
	return p;
}

Property Property::text(char code, std::string bytes) {
	Property p;
	p.code_ = code;
	p.value_ = std::move(bytes);
	return p;
}

// Values are converted to the element type the code names. 'b' and 'c' keep only the low byte, so
// 300 becomes 44. Any other code is stored as an int64 array under 'l'.
Property Property::intArray(char code, std::vector<int64_t> values) {
	Property p;
	p.code_ = code;
	switch (code) {
		case 'b':
		case 'c':
			p.value_ = std::vector<uint8_t>(values.begin(), values.end());
			break;
		case 'y':
			p.value_ = std::vector<int16_t>(values.begin(), values.end());
			break;
		case 'i':
			p.value_ = std::vector<int32_t>(values.begin(), values.end());
			break;
		case 'f':
			p.value_ = std::vector<float>(values.begin(), values.end());
			break;
		case 'd':
			p.value_ = std::vector<double>(values.begin(), values.end());
			break;
		default:
			p.code_ = 'l';
			p.value_ = std::move(values);
	}
	return p;
}

Property Property::realArray(char code, std::vector<double> values) {
	// Codes other than 'f' and 'd' are integer arrays. Each value is clamped and the work is
	// handed to intArray, so 2.7 under 'i' becomes 2.
	if (code != 'f' && code != 'd') {
		std::vector<int64_t> ints;
		ints.reserve(values.size());
		for (double d : values) ints.push_back(saturate(d));
		return intArray(code, std::move(ints));
	}
	Property p;
	p.code_ = code;
	if (code == 'f')
		p.value_ = std::vector<float>(values.begin(), values.end());
	else
		p.value_ = std::move(values);
	return p;
}

Property Property::byteArray(char code, std::vector<uint8_t> values) {
	Property p;
	// Any code other than 'c' is stored as 'b'.
	p.code_ = code == 'c' ? 'c' : 'b';
	p.value_ = std::move(values);
	return p;
}

Property Property::shortArray(std::vector<int16_t> values) {
	Property p;
	p.code_ = 'y';
	p.value_ = std::move(values);
	return p;
}

Property Property::int32Array(std::vector<int32_t> values) {
	Property p;
	p.code_ = 'i';
	p.value_ = std::move(values);
	return p;
}

Property Property::floatArray(std::vector<float> values) {
	Property p;
	p.code_ = 'f';
	p.value_ = std::move(values);
	return p;
}

const std::string& Property::asString() const {
	// On a type mismatch a reference to a function-local static is returned, which lives for the
	// whole program.
	static const std::string empty;
	const std::string* s = std::get_if<std::string>(&value_);
	return s ? *s : empty;
}

const std::vector<int64_t>& Property::ints() const {
	static const std::vector<int64_t> empty;
	const std::vector<int64_t>* v = std::get_if<std::vector<int64_t>>(&value_);
	return v ? *v : empty;
}

const std::vector<double>& Property::reals() const {
	static const std::vector<double> empty;
	const std::vector<double>* v = std::get_if<std::vector<double>>(&value_);
	return v ? *v : empty;
}

int64_t Property::asInt() const {
	if (const int64_t* i = std::get_if<int64_t>(&value_)) return *i;
	if (const double* d = std::get_if<double>(&value_)) return saturate(*d); // no overflow on absurd values
	return 0;
}

double Property::asDouble() const {
	if (const double* d = std::get_if<double>(&value_)) return *d;
	if (const int64_t* i = std::get_if<int64_t>(&value_)) return static_cast<double>(*i);
	return 0.0;
}

size_t Property::arraySize() const {
	// Gives the element count of any array alternative; scalars and strings count as 0.
	return std::visit(
	        [](const auto& v) -> size_t {
		        using V = std::decay_t<decltype(v)>;
		        if constexpr (IsVector<V>::value)
			        return v.size();
		        else
			        return 0;
	        },
	        value_);
}

size_t Property::heldBytes() const {
	// Counts heap bytes by capacity, not by size. Strings with a capacity of 15 or less count as
	// 0.
	return std::visit(
	        [](const auto& v) -> size_t {
		        using V = std::decay_t<decltype(v)>;
		        if constexpr (IsVector<V>::value)
			        return v.capacity() * sizeof(typename V::value_type);
		        else if constexpr (std::is_same_v<V, std::string>)
			        return v.capacity() > 15 ? v.capacity() : 0;
		        else
			        return 0;
	        },
	        value_);
}

std::vector<double> Property::toReals() const {
	return std::visit(
	        [](const auto& v) -> std::vector<double> {
		        using V = std::decay_t<decltype(v)>;
		        // Any array comes back as doubles, while scalars and strings give an empty vector.
		        if constexpr (IsVector<V>::value)
			        return std::vector<double>(v.begin(), v.end());
		        else
			        return {};
	        },
	        value_);
}

std::vector<int64_t> Property::toInts() const {
	return std::visit(
	        [](const auto& v) -> std::vector<int64_t> {
		        using V = std::decay_t<decltype(v)>;
		        if constexpr (IsVector<V>::value) {
			        std::vector<int64_t> out;
			        out.reserve(v.size());
			        for (auto x : v) {
				        // Floating elements are clamped through saturate, and integer elements are
				        // widened as they are.
				        if constexpr (std::is_floating_point_v<typename V::value_type>)
					        out.push_back(saturate(x));
				        else
					        out.push_back(static_cast<int64_t>(x));
			        }
			        return out;
		        } else {
			        return {};
		        }
	        },
	        value_);
}

} // namespace fbx
