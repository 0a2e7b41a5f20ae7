#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fbx {

// One value of a binary record's property list, by its one-letter type code:
// Y C I L (integers and bool), F D (reals), S R (string and raw bytes),
// i l b (integer arrays), f d (real arrays).
class Property {
public:
    Property() = default;
    static Property integer(char code, int64_t v);
    static Property real(char code, double v);
    static Property text(char code, std::string bytes);
    static Property intArray(char code, std::vector<int64_t> values);
    static Property realArray(char code, std::vector<double> values);

    char code() const { return code_; }
    bool isInteger() const { return code_ == 'Y' || code_ == 'C' || code_ == 'I' || code_ == 'L'; }
    bool isReal() const { return code_ == 'F' || code_ == 'D'; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return code_ == 'S' || code_ == 'R'; }
    bool isArray() const { return code_ == 'i' || code_ == 'l' || code_ == 'b' || code_ == 'f' || code_ == 'd'; }

    int64_t asInt() const;          // numbers converted; 0 otherwise
    double asDouble() const;        // numbers converted; 0 otherwise
    const std::string& asString() const;           // S and R bytes; empty otherwise
    const std::vector<int64_t>& ints() const;       // i, l, b arrays; empty otherwise
    const std::vector<double>& reals() const;       // f, d arrays; empty otherwise
    // Any numeric array as doubles / as integers (converted), empty for other types.
    std::vector<double> toReals() const;
    std::vector<int64_t> toInts() const;
    size_t arraySize() const { return ints().size() + reals().size(); }

private:
    char code_ = 0;
    // One alternative per kind keeps small values small (files hold millions of them).
    std::variant<int64_t, double, std::string, std::vector<int64_t>, std::vector<double>> value_;
};

}  // namespace fbx
