#include "fbx/Property.h"

#include <utility>

namespace fbx {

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

Property Property::intArray(char code, std::vector<int64_t> values) {
    Property p;
    p.code_ = code;
    p.value_ = std::move(values);
    return p;
}

Property Property::realArray(char code, std::vector<double> values) {
    Property p;
    p.code_ = code;
    p.value_ = std::move(values);
    return p;
}

const std::string& Property::asString() const {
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
    if (const double* d = std::get_if<double>(&value_)) {
        // Saturate instead of overflowing on absurd values.
        if (!(*d > -9.2e18)) return *d != *d ? 0 : INT64_MIN;
        if (!(*d < 9.2e18)) return INT64_MAX;
        return static_cast<int64_t>(*d);
    }
    return 0;
}

double Property::asDouble() const {
    if (const double* d = std::get_if<double>(&value_)) return *d;
    if (const int64_t* i = std::get_if<int64_t>(&value_)) return static_cast<double>(*i);
    return 0.0;
}

std::vector<double> Property::toReals() const {
    if (!reals().empty()) return reals();
    const std::vector<int64_t>& i = ints();
    return std::vector<double>(i.begin(), i.end());
}

std::vector<int64_t> Property::toInts() const {
    if (!ints().empty()) return ints();
    std::vector<int64_t> out;
    out.reserve(reals().size());
    for (double d : reals()) out.push_back(Property::real('D', d).asInt());
    return out;
}

}  // namespace fbx
