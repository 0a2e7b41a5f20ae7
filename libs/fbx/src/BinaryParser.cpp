/*
 * Parses the binary form of FBX 7.x into an Element tree. After a 27-byte header (magic plus a
 * little-endian version), top-level records are read until a null record, the footer or the end of
 * data. Each record holds an end offset, a property count, a property byte length and a name, then
 * its typed properties and nested child records bounded by the end offset. Header fields are 4
 * bytes wide below version 7500 and 8 bytes wide from 7500. Arrays may be raw or zlib-compressed;
 * they are decoded into typed vectors after their sizes are checked against the limits.
 */
#include "fbx/BinaryParser.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace fbx {

namespace {

constexpr char kMagic[] = "Kaydara FBX Binary  "; // 20 characters, then NUL, 0x1A, 0x00
// Twenty magic characters, three marker bytes and a 4-byte version.
constexpr size_t kHeaderSize = 27;
// The footer of files written by the SDK: an id block after the last record, a fixed magic at the end.
constexpr uint8_t kFooterId[] = {0xfa, 0xbc, 0xab, 0x09, 0xd0, 0xc8, 0xd4, 0x66,
                                 0xb1, 0x76, 0xfb, 0x83, 0x1c, 0xf7, 0x26, 0x7e};
constexpr uint8_t kFooterMagic[] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                    0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
// The longest tail still treated as a footer when it lacks the id block.
constexpr size_t kMaxFooterSize = 512;

// Little-endian read of 1 to 8 bytes, independent of host byte order; bytes 0x34 0x12 give 0x1234.
uint64_t readLE(const uint8_t* p, int bytes) {
	uint64_t v = 0;
	for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
	return v;
}

double readDouble(const uint8_t* p) {
	const uint64_t bits = readLE(p, 8);
	double d;
	std::memcpy(&d, &bits, sizeof d);
	return d;
}

float readFloat(const uint8_t* p) {
	const uint32_t bits = static_cast<uint32_t>(readLE(p, 4));
	float f;
	std::memcpy(&f, &bits, sizeof f);
	return f;
}

// Checks where the low byte of 1 lands to find the host byte order.
bool hostIsLittleEndian() {
	const uint16_t probe = 1;
	uint8_t first;
	std::memcpy(&first, &probe, 1);
	return first == 1;
}

// Inflates exactly outSize bytes; a stream that holds more or fewer is refused.
bool inflateExact(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, std::string& why) {
	// Both sizes fit zlib's 32-bit counters: stored lengths are 32-bit and decoded arrays are capped.
	uint8_t none = 0;
	z_stream zs;
	std::memset(&zs, 0, sizeof zs);
	if (inflateInit(&zs) != Z_OK) {
		why = "zlib could not start";
		return false;
	}
	zs.next_in = const_cast<Bytef*>(in);
	zs.avail_in = static_cast<uInt>(inSize);
	// An empty vector's data() may be null, so a local byte is used as the output pointer.
	zs.next_out = outSize ? out : &none;
	zs.avail_out = static_cast<uInt>(outSize);
	int rc = inflate(&zs, Z_FINISH);
	bool more = false;
	if (rc != Z_STREAM_END && zs.avail_out == 0 && rc != Z_DATA_ERROR) {
		// Output full while the stream goes on: more data than the count says.
		uint8_t probe;
		zs.next_out = &probe;
		zs.avail_out = 1;
		rc = inflate(&zs, Z_FINISH);
		// If the one-byte probe gets filled, the stream held at least one byte more than outSize.
		more = zs.avail_out == 0;
	}
	const uLong produced = zs.total_out;
	inflateEnd(&zs);
	if (more) {
		why = "compressed array holds more data than its count";
		return false;
	}
	// Success needs the stream end and exactly outSize bytes; 10 doubles, for example, must
	// inflate to 80.
	if (rc == Z_STREAM_END && produced == outSize) return true;
	if (rc == Z_STREAM_END) {
		why = "compressed array holds fewer values than its count";
		return false;
	}
	// Z_BUF_ERROR means the input ran out before the stream ended.
	why = rc == Z_BUF_ERROR ? "compressed array ends early" : "compressed array is not valid zlib data";
	return false;
}

// Bytes are copied in file order, which is little-endian. Big-endian hosts reverse each width-byte
// value in place.
void swapToHost(uint8_t* bytes, size_t n, size_t width) {
	if (hostIsLittleEndian()) return;
	for (size_t i = 0; i < n; ++i) std::reverse(bytes + i * width, bytes + (i + 1) * width);
}

// These overloads choose the Property factory from the vector's element type. Only the byte
// version passes the code on, which keeps 'b' and 'c' apart.
Property makeArray(char code, std::vector<uint8_t>&& v) { return Property::byteArray(code, std::move(v)); }
Property makeArray(char, std::vector<int16_t>&& v) { return Property::shortArray(std::move(v)); }
Property makeArray(char, std::vector<int32_t>&& v) { return Property::int32Array(std::move(v)); }
Property makeArray(char, std::vector<int64_t>&& v) { return Property::intArray('l', std::move(v)); }
Property makeArray(char, std::vector<float>&& v) { return Property::floatArray(std::move(v)); }
Property makeArray(char, std::vector<double>&& v) { return Property::realArray('d', std::move(v)); }

} // namespace

// Checks the magic and the three bytes after it; the version that follows is not examined here.
bool BinaryParser::hasBinaryMagic(const uint8_t* data, size_t size) {
	return size >= kHeaderSize && std::memcmp(data, kMagic, 20) == 0 && data[20] == 0 && data[21] == 0x1A &&
	       data[22] == 0;
}

bool BinaryParser::fail(const std::string& message, size_t offset) {
	error_ = message + " (at byte " + std::to_string(offset) + ")";
	return false;
}

bool BinaryParser::charge(uint64_t bytes, size_t offset) {
	decodedBytes_ += bytes;
	if (decodedBytes_ <= limits_.maxTotalBytes) return true;
	return fail("file decodes to more than " + std::to_string(limits_.maxTotalBytes >> 20) + " MB (total size limit)",
	            offset);
}

bool BinaryParser::footerAt(size_t pos) const {
	// Writers differ in what closes the top level: a null record, the footer straight away, or
	// nothing at all. The footer is recognised by its id block or, when what follows is no
	// record, by its short length and end magic.
	const size_t left = size_ - pos;
	// An exact id-block match at pos means the footer.
	if (left >= sizeof kFooterId && std::memcmp(data_ + pos, kFooterId, sizeof kFooterId) == 0) return true;
	const bool footerShaped = left <= kMaxFooterSize && left >= sizeof kFooterMagic &&
	                          std::memcmp(data_ + size_ - sizeof kFooterMagic, kFooterMagic, sizeof kFooterMagic) == 0;
	if (!footerShaped) return false;
	// A tail that looks like a footer is still read as a record if its header makes sense. It
	// counts as the footer only when the would-be end offset lies past the file or before the end
	// of the record's own name.
	const int w = version_ >= 7500 ? 8 : 4;
	const size_t headerSize = version_ >= 7500 ? 25 : 13;
	// Too short to hold a record header, so it is the footer.
	if (left < headerSize) return true;
	const uint64_t endOffset = readLE(data_ + pos, w);
	return endOffset > size_ || endOffset < pos + headerSize + data_[pos + 3 * w];
}

bool BinaryParser::parse(const uint8_t* data, size_t size, Element& root) {
	data_ = data;
	size_ = size;
	version_ = 0;
	versionRefused_ = false;
	decodedBytes_ = 0;
	error_.clear();
	root = Element();
	if (!data || size < kHeaderSize) return fail("file too short for a binary FBX header", 0);
	if (!hasBinaryMagic(data, size)) return fail("not an FBX file (bad magic)", 0);
	// Bytes 23 to 26 hold the version as a little-endian 32-bit number, for example 7400.
	version_ = static_cast<uint32_t>(readLE(data + 23, 4));
	if (version_ < 7000 || version_ >= 8000) {
		versionRefused_ = true;
		return fail("unsupported FBX version " + std::to_string(version_), 23);
	}

	size_t pos = kHeaderSize;
	const size_t recordHeader = version_ >= 7500 ? 25 : 13;
	// The top-level loop stops when no full record header fits, at the footer, or at a null
	// record.
	while (pos + recordHeader <= size_ && !footerAt(pos)) {
		Element child;
		bool isNull = false;
		if (!readRecord(pos, size_, 1, child, isNull)) return false;
		if (isNull) break; // the footer follows
		root.children.push_back(std::move(child));
	}
	if (root.children.empty()) return fail("file holds no records", pos);
	return true;
}

// Reads one record starting at pos, going no further than end (the parent's end offset or the file
// size), and leaves pos at the record's end offset.
bool BinaryParser::readRecord(size_t& pos, size_t end, int depth, Element& out, bool& isNull) {
	if (depth > limits_.maxDepth) return fail("records nested too deeply", pos);
	const bool wide = version_ >= 7500;
	const int w = wide ? 8 : 4;
	const size_t headerSize = wide ? 25 : 13;
	if (end - pos < headerSize) return fail("truncated record header", pos);
	const uint8_t* h = data_ + pos;
	const uint64_t endOffset = readLE(h, w);
	const uint64_t numProps = readLE(h + w, w);
	const uint64_t propLen = readLE(h + 2 * w, w);
	const uint8_t nameLen = h[3 * w];
	// An all-zero header is the null record that closes a child list or the top level; only its
	// header is consumed.
	isNull = endOffset == 0 && numProps == 0 && propLen == 0 && nameLen == 0;
	if (isNull) {
		pos += headerSize;
		return true;
	}
	const size_t start = pos;
	// End offsets are absolute from the file start, and a child must end within its parent: a
	// child ending at 600 inside a parent ending at 500 fails.
	if (endOffset > end)
		return fail("record end offset " + std::to_string(endOffset) + " past the end of its parent or file", start);
	if (endOffset < start + headerSize + nameLen) return fail("record end offset before its own header", start);
	pos += headerSize;
	out.name.assign(reinterpret_cast<const char*>(data_ + pos), nameLen);
	pos += nameLen;
	if (propLen > endOffset - pos) return fail("property list runs past the record end", pos);
	const size_t propEnd = pos + static_cast<size_t>(propLen);
	// Each property takes at least its one-byte type code, so more properties than bytes cannot be
	// valid. This also bounds the reserve below.
	if (numProps > propLen) return fail("more properties than property bytes", pos);
	// Element and Property overhead is charged before reserving, so a huge count fails before any
	// memory is taken.
	if (!charge(sizeof(Element) + nameLen + numProps * sizeof(Property), start)) return false;
	out.properties.reserve(static_cast<size_t>(numProps));
	for (uint64_t i = 0; i < numProps; ++i) {
		Property p;
		if (!readProperty(pos, propEnd, p)) return false;
		out.properties.push_back(std::move(p));
	}
	// The properties must fill exactly propLen bytes; leftover bytes or an overrun reject the
	// file.
	if (pos != propEnd) return fail("property list length does not match its properties", pos);
	const size_t recEnd = static_cast<size_t>(endOffset);
	// The bytes between the properties and the end offset are child records, possibly closed by a
	// null record.
	while (pos < recEnd) {
		Element child;
		bool childNull = false;
		if (!readRecord(pos, recEnd, depth + 1, child, childNull)) return false;
		if (childNull) break;
		out.children.push_back(std::move(child));
	}
	// Jumps over anything after a null child and lands exactly on the end offset.
	pos = recEnd;
	return true;
}

bool BinaryParser::readProperty(size_t& pos, size_t end, Property& out) {
	if (pos >= end) return fail("truncated property", pos);
	const char code = static_cast<char>(data_[pos++]);
	// left counts the bytes after the type code that are still inside the property list.
	const size_t left = end - pos;
	const uint8_t* p = data_ + pos;
	auto need = [&](size_t n) {
		return left >= n ? true : fail(std::string("truncated property of type ") + code, pos);
	};
	switch (code) {
		case 'Y':
			if (!need(2)) return false;
			// Signed 16-bit value.
			out = Property::integer(code, static_cast<int16_t>(readLE(p, 2)));
			pos += 2;
			return true;
		case 'C':
			// A char: a flag (0 or 1) or a letter such as 'Y' or 'T'.
			if (!need(1)) return false;
			out = Property::integer(code, p[0]);
			pos += 1;
			return true;
		case 'I':
			if (!need(4)) return false;
			out = Property::integer(code, static_cast<int32_t>(readLE(p, 4)));
			pos += 4;
			return true;
		case 'L':
			if (!need(8)) return false;
			out = Property::integer(code, static_cast<int64_t>(readLE(p, 8)));
			pos += 8;
			return true;
		case 'F':
			if (!need(4)) return false;
			out = Property::real(code, readFloat(p));
			pos += 4;
			return true;
		case 'D':
			if (!need(8)) return false;
			out = Property::real(code, readDouble(p));
			pos += 8;
			return true;
		case 'S':
		case 'R': {
			if (!need(4)) return false;
			const uint64_t len = readLE(p, 4);
			// The length is a 4-byte prefix. The string may contain NUL bytes and is copied as it
			// is.
			if (len > left - 4) return fail("string property runs past its record", pos);
			if (!charge(len, pos)) return false;
			out = Property::text(code, std::string(reinterpret_cast<const char*>(p + 4), static_cast<size_t>(len)));
			pos += 4 + static_cast<size_t>(len);
			return true;
		}
		default:
			if (Property::isArrayCode(code)) return readArray(pos, end, code, out);
			// Unknown type codes are reported in hex at the offset of the type byte.
			return fail(std::string("unknown property type 0x") + "0123456789abcdef"[(code >> 4) & 15] +
			                    "0123456789abcdef"[code & 15],
			            pos - 1);
	}
}

// The array header holds the value count, the encoding (0 raw, 1 zlib) and the stored byte length,
// 4 bytes each.
bool BinaryParser::readArray(size_t& pos, size_t end, char code, Property& out) {
	if (end - pos < 12) return fail("truncated array header", pos);
	const uint8_t* h = data_ + pos;
	const uint64_t count = readLE(h, 4);
	const uint32_t encoding = static_cast<uint32_t>(readLE(h + 4, 4));
	const uint64_t stored = readLE(h + 8, 4);
	pos += 12;
	// Decoded size is count times the element width; 1000 values of width 8 give 8000 bytes.
	const uint64_t bytes = count * static_cast<uint64_t>(Property::arrayWidth(code));
	// Checked before anything is allocated or inflated.
	if (bytes > limits_.maxArrayBytes)
		return fail("array of " + std::to_string(count) + " values is too large (" + std::to_string(bytes >> 20) +
		                    " MB decoded)",
		            pos);
	if (!charge(bytes, pos)) return false;
	// stored is compared with what is left of the record, so neither the copy nor inflate reads
	// past it.
	if (stored > end - pos) return fail("array data runs past its record", pos);
	if (encoding != 0 && encoding != 1) return fail("unknown array encoding " + std::to_string(encoding), pos);
	// Raw data must be exactly count times width bytes.
	if (encoding == 0 && stored != bytes) return fail("array length does not match its count", pos);
	const uint8_t* src = data_ + pos;
	const size_t n = static_cast<size_t>(count);
	std::string why;
	// Values go straight into their own typed storage, inflated or copied in place.
	auto fill = [&](auto values) {
		using T = typename decltype(values)::value_type;
		// Sized first, so inflate or memcpy writes straight into the vector's own storage.
		values.resize(n);
		uint8_t* dst = reinterpret_cast<uint8_t*>(values.data());
		if (encoding == 1) {
			if (!inflateExact(src, static_cast<size_t>(stored), dst, n * sizeof(T), why)) return false;
		} else if (n) {
			std::memcpy(dst, src, n * sizeof(T));
		}
		swapToHost(dst, n, sizeof(T));
		out = makeArray(code, std::move(values));
		return true;
	};
	bool ok = false;
	switch (code) {
		case 'b':
		case 'c':
			ok = fill(std::vector<uint8_t>());
			break;
		case 'y':
			ok = fill(std::vector<int16_t>());
			break;
		case 'i':
			ok = fill(std::vector<int32_t>());
			break;
		case 'l':
			ok = fill(std::vector<int64_t>());
			break;
		case 'f':
			ok = fill(std::vector<float>());
			break;
		// Any other array code is read as doubles.
		default:
			ok = fill(std::vector<double>());
			break;
	}
	if (!ok) return fail(count == 0 ? "array of 0 values carries a payload: " + why : why, pos);
	// pos moves on by the stored length, not the decoded one.
	pos += static_cast<size_t>(stored);
	return true;
}

} // namespace fbx
