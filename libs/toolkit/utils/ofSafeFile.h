#pragma once
// Reading and replacing the program's own small files (settings, timelines, key files) so that a
// bad path never crashes the program and a failed or interrupted write never costs data.
//
// Reading takes regular files only, up to a size the caller names; anything else at the path (a
// folder, a device or pipe, a dangling link, a file we may not read) is refused with a reason the
// caller logs, and the caller treats it as missing. Writing goes through symbolic links to their
// target, into a new file beside it that is flushed to disk and renamed over the old one, so at
// every moment the path holds either the whole old file or the whole new one.
#include <cstddef>
#include <string>

class ofSafeFile {
public:
	enum class ReadResult { Read, Missing, Refused };

	// The largest of our files any reader takes whole. Only a file that would take the machine's
	// memory is refused: 256 MiB is thousands of times any settings file, key file, timeline or
	// drawing, so every real one is read.
	static constexpr std::size_t kMaxReadBytes = std::size_t(256) << 20;

	// Reads the whole file, up to kMaxReadBytes. Missing: nothing at path. Refused: something is there
	// that cannot be used; reason says what ("is a folder", "cannot be read: Permission denied", "is
	// larger than 268435456 bytes" ...).
	static ReadResult read(const std::string& path, std::string& text, std::string& reason);

	// Replaces the content of path (through symbolic links). False with reason when it could not;
	// the old file is then left as it was.
	static bool write(const std::string& path, const std::string& text, std::string& reason);

	// Saves what is at path under a free name beside it (path + ".unreadable", then
	// ".unreadable-2" ...): a copy when the file can be read, else the file itself is moved there.
	// Returns the new name, or empty with reason.
	static std::string keepAside(const std::string& path, std::string& reason);

	// Where a write to path lands: symbolic links followed, also a dangling last one.
	static std::string resolveLinks(const std::string& path);
};
