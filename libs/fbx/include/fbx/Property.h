#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fbx {

// One value of a record's property list, by its one-letter type code:
// Y C I L (16-bit, char/bool, 32-bit and 64-bit integers), F D (reals), S R (string and raw
// bytes), and arrays b c (bool, char), y i l (16, 32, 64-bit integers), f d (reals).
// Arrays are kept at their own width and converted when they are used.
class Property {
public:
	Property() = default;
	static Property integer(char code, int64_t v);
	static Property real(char code, double v);
	static Property text(char code, std::string bytes);
	static Property intArray(char code, std::vector<int64_t> values); // stored at the code's width
	static Property realArray(char code, std::vector<double> values); // likewise
	static Property byteArray(char code, std::vector<uint8_t> values);
	static Property shortArray(std::vector<int16_t> values);
	static Property int32Array(std::vector<int32_t> values);
	static Property floatArray(std::vector<float> values);

	char code() const { return code_; }
	bool isInteger() const { return code_ == 'Y' || code_ == 'C' || code_ == 'I' || code_ == 'L'; }
	bool isReal() const { return code_ == 'F' || code_ == 'D'; }
	bool isNumber() const { return isInteger() || isReal(); }
	bool isString() const { return code_ == 'S' || code_ == 'R'; }
	bool isArray() const { return isArrayCode(code_); }
	static bool isArrayCode(char c) {
		return c == 'b' || c == 'c' || c == 'y' || c == 'i' || c == 'l' || c == 'f' || c == 'd';
	}
	static int arrayWidth(char c); // bytes per value of an array code; 0 for other codes

	int64_t asInt() const;                    // numbers converted; 0 otherwise
	double asDouble() const;                  // numbers converted; 0 otherwise
	const std::string& asString() const;      // S and R bytes; empty otherwise
	const std::vector<int64_t>& ints() const; // l arrays as stored; empty otherwise
	const std::vector<double>& reals() const; // d arrays as stored; empty otherwise
	// Any numeric array as doubles / as integers (converted), empty for other types.
	std::vector<double> toReals() const;
	std::vector<int64_t> toInts() const;
	size_t arraySize() const;
	size_t heldBytes() const; // memory the value holds beyond the Property itself

private:
	char code_ = 0;
	// One alternative per kind keeps small values small (files hold millions of them).
	std::variant<int64_t, double, std::string, std::vector<uint8_t>, std::vector<int16_t>, std::vector<int32_t>,
	             std::vector<int64_t>, std::vector<float>, std::vector<double>>
	        value_;
};

} // namespace fbx
