#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fbx/Element.h"
#include "fbx/ParseLimits.h"

namespace fbx {

// Reads the binary FBX 7.x container (7.4 and earlier with 32-bit record headers, 7.5 and
// later with 64-bit ones) into a tree of Elements. Every read is bounds-checked; a file that
// breaks the layout is refused with a message and nothing is read past the buffer.
class BinaryParser {
public:
	using Limits = ParseLimits;

	BinaryParser() = default;
	explicit BinaryParser(const Limits& limits) : limits_(limits) {}

	// Fills root (named "", children = the top-level records). False with error() on refusal.
	bool parse(const uint8_t* data, size_t size, Element& root);

	uint32_t version() const { return version_; }
	// True when the refusal was for the file's version (read into version()).
	bool versionRefused() const { return versionRefused_; }
	const std::string& error() const { return error_; }
	uint64_t decodedBytes() const { return decodedBytes_; }

	static bool hasBinaryMagic(const uint8_t* data, size_t size);

private:
	bool readRecord(size_t& pos, size_t end, int depth, Element& out, bool& isNull);
	bool readProperty(size_t& pos, size_t end, Property& out);
	bool readArray(size_t& pos, size_t end, char code, Property& out);
	bool footerAt(size_t pos) const;
	bool charge(uint64_t bytes, size_t offset);
	bool fail(const std::string& message, size_t offset);

	Limits limits_;
	const uint8_t* data_ = nullptr;
	size_t size_ = 0;
	uint32_t version_ = 0;
	bool versionRefused_ = false;
	uint64_t decodedBytes_ = 0;
	std::string error_;
};

} // namespace fbx
