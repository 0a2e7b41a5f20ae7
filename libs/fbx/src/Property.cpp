#include "fbx/Property.h"

#include <utility>

namespace fbx {

Property Property::integer(char code, int64_t v) {
    Property p;
    p.code_ = code;
    p.int_ = v;
    return p;
}

Property Property::real(char code, double v) {
    Property p;
    p.code_ = code;
    p.real_ = v;
    return p;
}

Property Property::text(char code, std::string bytes) {
    Property p;
    p.code_ = code;
    p.text_ = std::move(bytes);
    return p;
}

Property Property::intArray(char code, std::vector<int64_t> values) {
    Property p;
    p.code_ = code;
    p.ints_ = std::move(values);
    return p;
}

Property Property::realArray(char code, std::vector<double> values) {
    Property p;
    p.code_ = code;
    p.reals_ = std::move(values);
    return p;
}

int64_t Property::asInt() const {
    if (isInteger()) return int_;
    if (isReal()) {
        // Saturate instead of overflowing on absurd values.
        if (!(real_ > -9.2e18)) return real_ != real_ ? 0 : INT64_MIN;
        if (!(real_ < 9.2e18)) return INT64_MAX;
        return static_cast<int64_t>(real_);
    }
    return 0;
}

double Property::asDouble() const {
    if (isReal()) return real_;
    if (isInteger()) return static_cast<double>(int_);
    return 0.0;
}

std::vector<double> Property::toReals() const {
    if (!reals_.empty()) return reals_;
    return std::vector<double>(ints_.begin(), ints_.end());
}

std::vector<int64_t> Property::toInts() const {
    if (!ints_.empty()) return ints_;
    std::vector<int64_t> out;
    out.reserve(reals_.size());
    for (double d : reals_) out.push_back(Property::real('D', d).asInt());
    return out;
}

}  // namespace fbx
