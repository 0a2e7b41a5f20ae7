/*
 * Wraps file system work for the toolkit in four pieces built on std::filesystem and POSIX calls.
 * ofBuffer keeps bytes in a vector with one '\0' past the logical end, so the raw pointer reads as
 * a C string, and a cursor walks the data line by line. ofFilePath offers static string helpers.
 * ofFile is an fstream that remembers its resolved path and open mode, so copies, moves and mode
 * changes can reopen the stream. ofDirectory lists a folder into sorted Reference-mode ofFile
 * objects. Paths pass through ofToDataPath on open or when a bRelativeToData flag is set, and
 * failures are logged through ofLog with a false or empty return.
 */
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared by the static helpers. When relativeToData is false the path is used exactly as given,
// which is why members that already hold a resolved path pass false.
std::string resolvePath(const std::string& path, bool relativeToData) {
	return relativeToData ? ofToDataPath(path) : path;
}

// Gives the lowercased extension without the dot, matched against the lowercased entries stored by
// ofDirectory::allowExt.
std::string lowerExt(const std::string& path) { return ofToLower(ofFilePath::getFileExt(path)); }

} // namespace

// ---------------------------------------------------------------------------
// ofBuffer

ofBuffer::ofBuffer() : buffer(1, '\0'), nextLinePos(0) {}

ofBuffer::ofBuffer(const char* data, unsigned int size) : nextLinePos(0) { set(data, size); }

ofBuffer::ofBuffer(const std::string& text) : nextLinePos(0) { set(text); }

// Reads the whole stream. On a stream that has already failed, the buffer is left empty.
ofBuffer::ofBuffer(std::istream& stream) : nextLinePos(0) { set(stream); }

// Copies size bytes and then appends the '\0' sentinel, so the vector is size + 1 long and size()
// gives size back. Embedded '\0' bytes survive because assign copies by count. The line cursor
// restarts at 0.
void ofBuffer::set(const char* data, unsigned int size) {
	buffer.assign(data, data + size);
	buffer.push_back('\0');
	nextLinePos = 0;
}

void ofBuffer::set(const std::string& text) { set(text.data(), unsigned(text.size())); }

// clear() leaves just the sentinel, so a failed stream returns false with an empty buffer.
bool ofBuffer::set(std::istream& stream) {
	clear();
	if (!stream) return false;
	// The sentinel is popped so chunks append directly after the data, then pushed back once
	// reading ends.
	buffer.pop_back();
	char chunk[4096];
	// read() fails on the last short chunk, but gcount() still holds its bytes, so the loop also
	// runs when gcount() > 0. For a 5000-byte stream: 4096 bytes, then a failed read yielding 904,
	// then gcount() 0 ends the loop.
	while (stream.read(chunk, sizeof(chunk)) || stream.gcount() > 0)
		buffer.insert(buffer.end(), chunk, chunk + stream.gcount());
	buffer.push_back('\0');
	return true;
}

void ofBuffer::append(const std::string& text) { append(text.data(), unsigned(text.size())); }

// Inserting before end() - 1 keeps the '\0' sentinel last.
void ofBuffer::append(const char* data, unsigned int size) { buffer.insert(buffer.end() - 1, data, data + size); }

// Writes size() bytes, leaving the sentinel out. The result reflects the stream state after the
// write.
bool ofBuffer::writeTo(std::ostream& stream) const {
	if (!stream) return false;
	stream.write(buffer.data(), std::streamsize(buffer.size() - 1));
	return bool(stream);
}

void ofBuffer::clear() {
	buffer.assign(1, '\0');
	nextLinePos = 0;
}

// A negative size is treated as 0. The vector gets size + 1 zero bytes, so size() reports exactly
// size and the sentinel invariant holds.
void ofBuffer::allocate(long size) {
	clear();
	buffer.assign(size_t(size < 0 ? 0 : size) + 1, '\0');
}

char* ofBuffer::getBinaryBuffer() { return buffer.data(); }

const char* ofBuffer::getBinaryBuffer() const { return buffer.data(); }

// Built from a pointer and a length, so embedded '\0' bytes survive and the sentinel is excluded.
std::string ofBuffer::getText() const { return std::string(buffer.data(), buffer.size() - 1); }

ofBuffer::operator std::string() const { return getText(); }

ofBuffer& ofBuffer::operator=(const std::string& text) {
	set(text);
	return *this;
}

long ofBuffer::size() const { return long(buffer.size() - 1); }

// end is the sentinel's index, the first byte past the data. A line runs to the next '\n' or '\r',
// and the cursor moves past that terminator. For "a\r\nb\rc", successive calls return "a", "b",
// "c", then "". An empty line also returns "", so loops should test isLastLine() rather than the
// returned text.
std::string ofBuffer::getNextLine() {
	size_t end = buffer.size() - 1;
	if (nextLinePos >= end) return "";
	size_t pos = nextLinePos;
	while (pos < end && buffer[pos] != '\n' && buffer[pos] != '\r') ++pos;
	std::string line(buffer.data() + nextLinePos, pos - nextLinePos);
	// Accept \n, \r\n and \r line ends.
	if (pos < end && buffer[pos] == '\r') ++pos;
	// The '\n' right after a '\r' is consumed here, so "\r\n" counts as one line end. "\n\r" ends
	// one line, and its '\r' then ends a second, empty one.
	if (pos < end && buffer[pos] == '\n') ++pos;
	nextLinePos = pos;
	return line;
}

std::string ofBuffer::getFirstLine() {
	resetLineReader();
	return getNextLine();
}

// True once the cursor reaches the sentinel. For "a\n" this is already true right after "a" is
// read.
bool ofBuffer::isLastLine() { return nextLinePos >= buffer.size() - 1; }

void ofBuffer::resetLineReader() { nextLinePos = 0; }

std::ostream& operator<<(std::ostream& ostr, const ofBuffer& buf) {
	buf.writeTo(ostr);
	return ostr;
}

// Replaces the buffer's contents with everything left in the stream.
std::istream& operator>>(std::istream& istr, ofBuffer& buf) {
	buf.set(istr);
	return istr;
}

// ofToDataPath is called with its second argument true. On an open failure the error is logged and
// an empty buffer of size 0 is returned.
ofBuffer ofBufferFromFile(const std::string& path, bool binary) {
	std::string full = ofToDataPath(path, true);
	std::ifstream in(full.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in);
	if (!in) {
		ofLogError("ofBuffer") << "ofBufferFromFile(): couldn't open file \"" << full << "\"";
		return ofBuffer();
	}
	ofBuffer buffer(in);
	return buffer;
}

// The default out mode truncates the file before the write. False means the file couldn't be
// opened or the write left the stream failed.
bool ofBufferToFile(const std::string& path, ofBuffer& buffer, bool binary) {
	std::string full = ofToDataPath(path, true);
	std::ofstream out(full.c_str(), binary ? std::ios::out | std::ios::binary : std::ios::out);
	if (!out) {
		ofLogError("ofBuffer") << "ofBufferToFile(): couldn't open file \"" << full << "\"";
		return false;
	}
	return buffer.writeTo(out);
}

// ---------------------------------------------------------------------------
// ofFilePath

std::string ofFilePath::getFileExt(const std::string& filename) {
	// Only the last path component is searched, so dots in directory names are ignored, and a
	// leading dot marks a hidden name rather than an extension. "dir.v2/img.tar.gz" gives "gz";
	// ".bashrc" and "README" give "".
	std::string name = fs::path(filename).filename().string();
	size_t dot = name.rfind('.');
	if (dot == std::string::npos || dot == 0) return "";
	return name.substr(dot + 1);
}

std::string ofFilePath::removeExt(const std::string& filename) {
	std::string ext = getFileExt(filename);
	if (ext.empty()) return filename;
	// Cuts the extension plus its dot from the full string: "a/b.png" loses 3 + 1 characters and
	// becomes "a/b". A trailing dot yields an empty extension, so "file." comes back unchanged.
	return filename.substr(0, filename.size() - ext.size() - 1);
}

std::string ofFilePath::addLeadingSlash(const std::string& path) {
	if (!path.empty() && path[0] == '/') return path;
	return "/" + path;
}

std::string ofFilePath::addTrailingSlash(const std::string& path) {
	if (path.empty() || path.back() == '/') return path;
	return path + "/";
}

std::string ofFilePath::removeTrailingSlash(const std::string& path) {
	std::string out = path;
	// A lone "/" is kept so the root never becomes empty. Only one trailing slash is removed.
	if (out.size() > 1 && out.back() == '/') out.pop_back();
	return out;
}

std::string ofFilePath::getPathForDirectory(const std::string& path) { return addTrailingSlash(path); }

// Relative paths are joined to the working directory by plain concatenation. This works because
// getCurrentWorkingDirectory ends in a slash.
std::string ofFilePath::getAbsolutePath(const std::string& path, bool bRelativeToData) {
	if (bRelativeToData) return ofToDataPath(path, true);
	if (isAbsolute(path)) return path;
	return getCurrentWorkingDirectory() + path;
}

// Only a leading '/' counts, so an empty string is relative.
bool ofFilePath::isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ofFilePath::getFileName(const std::string& filePath, bool bRelativeToData) {
	std::string f = resolvePath(filePath, bRelativeToData);
	return fs::path(f).filename().string();
}

std::string ofFilePath::getBaseName(const std::string& filePath) {
	return removeExt(fs::path(filePath).filename().string());
}

std::string ofFilePath::getEnclosingDirectory(const std::string& filePath, bool bRelativeToData) {
	std::string f = resolvePath(filePath, bRelativeToData);
	// The trailing slash is stripped first, so "a/b/" gives parent "a" rather than "a/b", returned
	// as "a/". A bare name with no parent gives "".
	std::string parent = fs::path(removeTrailingSlash(f)).parent_path().string();
	return parent.empty() ? "" : addTrailingSlash(parent);
}

bool ofFilePath::createEnclosingDirectory(const std::string& filePath, bool bRelativeToData, bool bRecursive) {
	// The directory is already resolved, so createDirectory is told not to resolve it again.
	return ofDirectory::createDirectory(getEnclosingDirectory(filePath, bRelativeToData), false, bRecursive);
}

std::string ofFilePath::getCurrentWorkingDirectory() {
	std::error_code ec;
	// The error_code overload keeps a failure from throwing and maps it to "".
	fs::path cwd = fs::current_path(ec);
	if (ec) return "";
	return addTrailingSlash(cwd.string());
}

std::string ofFilePath::join(const std::string& path1, const std::string& path2) {
	return (fs::path(path1) / fs::path(path2)).string();
}

std::string ofFilePath::getCurrentExePath() {
	char buf[4096];
	// readlink doesn't null-terminate, so the string is built from the returned length n, with one
	// byte of buf held back. This reads the Linux /proc link for the running process.
	ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (n <= 0) {
		ofLogError("ofFilePath") << "getCurrentExePath(): couldn't read /proc/self/exe";
		return "";
	}
	return std::string(buf, size_t(n));
}

std::string ofFilePath::getCurrentExeDir() {
	std::string exe = getCurrentExePath();
	// Falls back to the working directory when the executable path can't be read.
	if (exe.empty()) return getCurrentWorkingDirectory();
	return addTrailingSlash(fs::path(exe).parent_path().string());
}

std::string ofFilePath::getUserHomeDir() {
	// HOME wins when it is set and non-empty. Otherwise the password database entry for the real
	// user id is used, and "" is returned if neither gives a directory.
	const char* home = getenv("HOME");
	if (home && *home) return home;
	struct passwd* pw = getpwuid(getuid());
	return pw && pw->pw_dir ? pw->pw_dir : "";
}

// ---------------------------------------------------------------------------
// ofFile

ofFile::ofFile() : mode(Reference), binary(true) {}

// The initializers are overwritten at once by open(), which sets mode and binary through
// openStream.
ofFile::ofFile(const std::string& filePath, Mode _mode, bool _binary) : mode(_mode), binary(_binary) {
	open(filePath, _mode, _binary);
}

// A stream can't be copied, so the copy gets a fresh fstream, and copyFrom reopens it on the same
// path and mode. Its read/write position starts over.
ofFile::ofFile(const ofFile& mom) : std::basic_ios<char>(), std::fstream(), mode(Reference), binary(true) {
	copyFrom(mom);
}

ofFile& ofFile::operator=(const ofFile& mom) {
	if (&mom != this) copyFrom(mom);
	return *this;
}

ofFile::~ofFile() {}

// std::fstream::close is named explicitly because ofFile::close also erases myFile and mode.
// clear() resets the stream's error flags. The reopen follows openStream's flags for the copied
// mode, including trunc for WriteOnly.
void ofFile::copyFrom(const ofFile& mom) {
	if (std::fstream::is_open()) std::fstream::close();
	clear();
	myFile = mom.myFile;
	mode = mom.mode;
	binary = mom.binary;
	if (mode != Reference) openStream(mode, binary);
}

// Append counts as a write mode, so parent directories are created for it too.
bool ofFile::isWriteMode() const { return mode == WriteOnly || mode == ReadWrite || mode == Append; }

// The mode is stored first so isWriteMode below sees the new one. Reference opens nothing and
// returns true.
bool ofFile::openStream(Mode _mode, bool _binary) {
	mode = _mode;
	binary = _binary;
	std::ios_base::openmode flags = std::ios_base::in;
	switch (_mode) {
		case Reference:
			return true;
		case ReadOnly:
			flags = std::ios_base::in;
			break;
		case WriteOnly:
			flags = std::ios_base::out | std::ios_base::trunc;
			break;
		case ReadWrite:
			// in|out without trunc fails on a missing file, which is why the write branch below
			// creates an empty one first.
			flags = std::ios_base::in | std::ios_base::out;
			break;
		case Append:
			flags = std::ios_base::out | std::ios_base::app;
			break;
	}
	if (_binary) flags |= std::ios_base::binary;
	// Parent directories are created with errors dropped. A failure there then shows up as the
	// open returning false.
	if (isWriteMode()) {
		// Writing creates the enclosing directory.
		std::error_code ec;
		fs::path parent = fs::path(myFile).parent_path();
		if (!parent.empty()) fs::create_directories(parent, ec);
		if (_mode == ReadWrite && !fs::exists(myFile, ec)) std::ofstream(myFile.c_str()).close();
	}
	clear();
	std::fstream::open(myFile.c_str(), flags);
	return std::fstream::is_open();
}

// close() drops any previous path and stream first. The new path goes through ofToDataPath before
// openStream runs.
bool ofFile::open(const std::string& path, Mode _mode, bool _binary) {
	close();
	myFile = ofToDataPath(path);
	return openStream(_mode, _binary);
}

// The same mode and binary flag is a no-op that keeps the stream and its position. Otherwise the
// stream is reopened at myFile with the usual effects of the new mode.
bool ofFile::changeMode(Mode _mode, bool _binary) {
	if (_mode == mode && _binary == binary) return true;
	if (std::fstream::is_open()) std::fstream::close();
	return openStream(_mode, _binary);
}

// Unlike std::fstream::close, this also forgets the path, so exists() and the path getters give
// empty results afterwards.
void ofFile::close() {
	myFile.clear();
	if (std::fstream::is_open()) std::fstream::close();
	mode = Reference;
}

// app mode creates a missing file without touching existing contents. The inner scope closes the
// ofstream before the log line and return.
bool ofFile::create() {
	if (myFile.empty()) return false;
	bool ok = false;
	{
		std::error_code ec;
		fs::path parent = fs::path(myFile).parent_path();
		if (!parent.empty()) fs::create_directories(parent, ec);
		std::ofstream out(myFile.c_str(), std::ios::app);
		ok = bool(out);
	}
	if (!ok) ofLogError("ofFile") << "create(): couldn't create file \"" << myFile << "\"";
	return ok;
}

bool ofFile::exists() const {
	std::error_code ec;
	return !myFile.empty() && fs::exists(myFile, ec);
}

std::string ofFile::path() const { return myFile; }
std::string ofFile::getExtension() const { return ofFilePath::getFileExt(myFile); }
std::string ofFile::getFileName() const { return fs::path(myFile).filename().string(); }
std::string ofFile::getBaseName() const { return ofFilePath::getBaseName(myFile); }
std::string ofFile::getEnclosingDirectory() const { return ofFilePath::getEnclosingDirectory(myFile, false); }
std::string ofFile::getAbsolutePath() const { return ofFilePath::getAbsolutePath(myFile, false); }

// access() checks against the process's real user and group ids.
bool ofFile::canRead() const { return access(myFile.c_str(), R_OK) == 0; }
bool ofFile::canWrite() const { return access(myFile.c_str(), W_OK) == 0; }
bool ofFile::canExecute() const { return access(myFile.c_str(), X_OK) == 0; }

bool ofFile::isFile() const {
	std::error_code ec;
	return fs::is_regular_file(myFile, ec);
}

bool ofFile::isLink() const {
	std::error_code ec;
	return fs::is_symlink(myFile, ec);
}

bool ofFile::isDirectory() const {
	std::error_code ec;
	return fs::is_directory(myFile, ec);
}

bool ofFile::isDevice() const {
	std::error_code ec;
	return fs::is_block_file(myFile, ec) || fs::is_character_file(myFile, ec);
}

bool ofFile::isHidden() const {
	std::string name = getFileName();
	return !name.empty() && name[0] == '.';
}

namespace {
// Adds or removes just the given bits. Errors land in ec and are dropped, so these setters report
// nothing.
void setPerm(const std::string& path, fs::perms p, bool on) {
	std::error_code ec;
	fs::permissions(path, p, on ? fs::perm_options::add : fs::perm_options::remove, ec);
}
} // namespace

void ofFile::setWriteable(bool writeable) { setPerm(myFile, fs::perms::owner_write, writeable); }
// true removes the owner write bit; false adds it back.
void ofFile::setReadOnly(bool readable) { setPerm(myFile, fs::perms::owner_write, !readable); }
void ofFile::setExecutable(bool executable) { setPerm(myFile, fs::perms::owner_exec, executable); }

// The destination is resolved here, so copyFromTo gets false and doesn't resolve it again.
bool ofFile::copyTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	if (!exists()) return false;
	return copyFromTo(myFile, resolvePath(path, bRelativeToData), false, overwrite);
}

// The stream is closed before the rename and reopened afterwards with the saved mode and binary
// setting. The new path follows prepareTransfer: if dst is a directory, the file now sits inside
// it under its old name.
bool ofFile::moveTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	if (!exists()) return false;
	std::string dst = resolvePath(path, bRelativeToData);
	Mode oldMode = mode;
	bool oldBinary = binary;
	if (std::fstream::is_open()) std::fstream::close();
	if (!moveFromTo(myFile, dst, false, overwrite)) return false;
	std::error_code ec;
	myFile = fs::is_directory(dst, ec) ? (fs::path(dst) / fs::path(myFile).filename()).string() : dst;
	if (oldMode != Reference) openStream(oldMode, oldBinary);
	return true;
}

bool ofFile::renameTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	return moveTo(path, bRelativeToData, overwrite);
}

// recursive chooses remove_all, which also removes a directory with its contents. Without it, a
// non-empty directory fails with an error that is logged.
bool ofFile::remove(bool recursive) {
	if (!exists()) return false;
	if (std::fstream::is_open()) std::fstream::close();
	std::error_code ec;
	if (recursive)
		fs::remove_all(myFile, ec);
	else
		fs::remove(myFile, ec);
	if (ec) {
		ofLogError("ofFile") << "remove(): unable to remove file \"" << myFile << "\": " << ec.message();
		return false;
	}
	return true;
}

// Returns 0 for a missing file or any path file_size rejects, such as a directory, so 0 doesn't
// prove the file is empty.
uint64_t ofFile::getSize() const {
	std::error_code ec;
	auto size = fs::file_size(myFile, ec);
	return ec ? 0 : uint64_t(size);
}

// Compares path strings, not file identity. Paths are not normalised, so "a/../b" and "b" compare
// unequal.
bool ofFile::operator==(const ofFile& file) const { return getAbsolutePath() == file.getAbsolutePath(); }
bool ofFile::operator!=(const ofFile& file) const { return !(*this == file); }
bool ofFile::operator<(const ofFile& file) const { return getAbsolutePath() < file.getAbsolutePath(); }
bool ofFile::operator<=(const ofFile& file) const { return getAbsolutePath() <= file.getAbsolutePath(); }
bool ofFile::operator>(const ofFile& file) const { return getAbsolutePath() > file.getAbsolutePath(); }
bool ofFile::operator>=(const ofFile& file) const { return getAbsolutePath() >= file.getAbsolutePath(); }

// Reads through a separate ifstream from the start of the file, so the object's own stream and its
// position are untouched. Returns an empty buffer when the file doesn't exist.
ofBuffer ofFile::readToBuffer() {
	if (myFile.empty() || !exists()) return ofBuffer();
	std::ifstream in(myFile.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in);
	return ofBuffer(in);
}

bool ofFile::writeFromBuffer(const ofBuffer& buffer) {
	if (myFile.empty()) return false;
	if (!isWriteMode()) {
		ofLogError("ofFile") << "writeFromBuffer(): trying to write to read only file \"" << myFile << "\"";
		return false;
	}
	// Writes through this object's stream at its current position, for example after the end in
	// Append mode or from the start after a WriteOnly truncation.
	return buffer.writeTo(*this);
}

namespace {

// Resolves both paths for a copy or move; a directory destination receives the
// source's name, and an existing destination is removed only with `overwrite`.
bool prepareTransfer(const char* what, const std::string& pathSrc, const std::string& pathDst, bool bRelativeToData,
                     bool overwrite, std::string& src, std::string& dst) {
	src = resolvePath(pathSrc, bRelativeToData);
	dst = resolvePath(pathDst, bRelativeToData);
	std::error_code ec;
	if (!fs::exists(src, ec)) {
		ofLogError("ofFile") << what << "(): source file \"" << src << "\" does not exist";
		return false;
	}
	if (fs::is_directory(dst, ec)) dst = (fs::path(dst) / fs::path(src).filename()).string();
	if (fs::exists(dst, ec)) {
		if (!overwrite) {
			ofLogWarning("ofFile") << what << "(): destination file \"" << dst
			                       << "\" already exists, set overwrite to true";
			return false;
		}
		// remove_all clears an existing file or a whole directory tree before the transfer. Its
		// error is dropped, so a leftover makes the later copy or rename fail instead.
		fs::remove_all(dst, ec);
	}
	return true;
}

} // namespace

bool ofFile::copyFromTo(const std::string& pathSrc, const std::string& pathDst, bool bRelativeToData, bool overwrite) {
	std::string src, dst;
	if (!prepareTransfer("copyFromTo", pathSrc, pathDst, bRelativeToData, overwrite, src, dst)) return false;
	std::error_code ec;
	fs::path parent = fs::path(dst).parent_path();
	if (!parent.empty()) fs::create_directories(parent, ec);
	// copy_options::recursive lets the same call copy a single file or a whole directory tree.
	fs::copy(src, dst, fs::copy_options::recursive, ec);
	if (ec) {
		ofLogError("ofFile") << "copyFromTo(): unable to copy \"" << src << "\" to \"" << dst << "\": " << ec.message();
		return false;
	}
	return true;
}

bool ofFile::moveFromTo(const std::string& pathSrc, const std::string& pathDst, bool bRelativeToData, bool overwrite) {
	std::string src, dst;
	if (!prepareTransfer("moveFromTo", pathSrc, pathDst, bRelativeToData, overwrite, src, dst)) return false;
	std::error_code ec;
	// rename moves the entry without copying data. Its error is logged and reported as false.
	fs::rename(src, dst, ec);
	if (ec) {
		ofLogError("ofFile") << "moveFromTo(): unable to move \"" << src << "\" to \"" << dst << "\": " << ec.message();
		return false;
	}
	return true;
}

// Anything at the path counts, including a directory.
bool ofFile::doesFileExist(const std::string& fPath, bool bRelativeToData) {
	std::error_code ec;
	std::string p = resolvePath(fPath, bRelativeToData);
	return !p.empty() && fs::exists(p, ec);
}

bool ofFile::removeFile(const std::string& path, bool bRelativeToData) {
	std::string p = resolvePath(path, bRelativeToData);
	std::error_code ec;
	// fs::remove returns false without an error when nothing was there. Both that and an error are
	// logged and give false, and a non-empty directory also fails.
	bool removed = fs::remove(p, ec);
	if (ec || !removed) {
		ofLogError("ofFile") << "removeFile(): unable to remove file \"" << p << "\"";
		return false;
	}
	return true;
}

// ---------------------------------------------------------------------------
// ofDirectory

ofDirectory::ofDirectory() : showHidden(false) {}

ofDirectory::ofDirectory(const std::string& path) : showHidden(false) { open(path); }

// originalDirectory keeps the caller's path with a trailing slash for getPath, while myDir holds
// the ofToDataPath form used for all file system calls. Clearing files drops any earlier listing.
void ofDirectory::open(const std::string& path) {
	originalDirectory = ofFilePath::getPathForDirectory(path);
	files.clear();
	myDir = ofToDataPath(originalDirectory);
}

// Only the path is forgotten; the previous listing in files stays.
void ofDirectory::close() { myDir.clear(); }

bool ofDirectory::create(bool recursive) {
	if (myDir.empty()) return false;
	// myDir is already resolved, hence false.
	return createDirectory(myDir, false, recursive);
}

bool ofDirectory::exists() const {
	std::error_code ec;
	return !myDir.empty() && fs::exists(myDir, ec);
}

std::string ofDirectory::path() const { return myDir; }
std::string ofDirectory::getAbsolutePath() const { return ofFilePath::getAbsolutePath(myDir, false); }

bool ofDirectory::canRead() const { return access(myDir.c_str(), R_OK) == 0; }
bool ofDirectory::canWrite() const { return access(myDir.c_str(), W_OK) == 0; }
bool ofDirectory::canExecute() const { return access(myDir.c_str(), X_OK) == 0; }

bool ofDirectory::isDirectory() const {
	std::error_code ec;
	return fs::is_directory(myDir, ec);
}

bool ofDirectory::isHidden() const {
	std::string name = fs::path(ofFilePath::removeTrailingSlash(myDir)).filename().string();
	return !name.empty() && name[0] == '.';
}

void ofDirectory::setWriteable(bool writeable) { setPerm(myDir, fs::perms::owner_write, writeable); }
void ofDirectory::setReadOnly(bool readable) { setPerm(myDir, fs::perms::owner_write, !readable); }
void ofDirectory::setExecutable(bool executable) { setPerm(myDir, fs::perms::owner_exec, executable); }
// Takes effect at the next listDir call.
void ofDirectory::setShowHidden(bool show) { showHidden = show; }

bool ofDirectory::copyTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	if (!exists()) return false;
	// The trailing slash is removed so the source's filename is the directory's name when the
	// destination is an existing directory.
	return ofFile::copyFromTo(ofFilePath::removeTrailingSlash(myDir), resolvePath(path, bRelativeToData), false,
	                          overwrite);
}

bool ofDirectory::moveTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	if (!exists()) return false;
	std::string dst = resolvePath(path, bRelativeToData);
	if (!ofFile::moveFromTo(ofFilePath::removeTrailingSlash(myDir), dst, false, overwrite)) return false;
	myDir = ofFilePath::getPathForDirectory(dst);
	return true;
}

bool ofDirectory::renameTo(const std::string& path, bool bRelativeToData, bool overwrite) {
	return moveTo(path, bRelativeToData, overwrite);
}

bool ofDirectory::remove(bool recursive) {
	if (!exists()) return false;
	// Passes false because myDir is already resolved. recursive decides whether a non-empty
	// directory is removed.
	return removeDirectory(myDir, recursive, false);
}

// Each extension is stored lowercased and compared with an entry's lowercased extension, so "PNG"
// and "png" match alike. "*" is refused with a warning and adds nothing. Duplicates are kept.
void ofDirectory::allowExt(const std::string& extension) {
	if (extension == "*") {
		ofLogWarning("ofDirectory") << "allowExt(): wildcard extension * is deprecated";
		return;
	}
	extensions.push_back(ofToLower(extension));
}

int ofDirectory::listDir(const std::string& directory) {
	open(directory);
	return listDir();
}

// Rebuilds files from scratch on each call. Names with a leading '.' are skipped unless showHidden
// is set. When extensions is non-empty, only entries whose lowercased extension is listed are
// kept; an empty filter keeps everything, subdirectories included. Iteration stops at the first
// error without logging.
int ofDirectory::listDir() {
	files.clear();
	if (myDir.empty()) {
		ofLogError("ofDirectory") << "listDir(): directory path is empty";
		return 0;
	}
	std::error_code ec;
	if (!fs::is_directory(myDir, ec)) {
		ofLogError("ofDirectory") << "listDir(): directory \"" << myDir << "\" does not exist";
		return 0;
	}
	std::vector<std::string> names;
	for (fs::directory_iterator it(myDir, ec), end; !ec && it != end; it.increment(ec)) {
		std::string name = it->path().filename().string();
		if (!showHidden && !name.empty() && name[0] == '.') continue;
		if (!extensions.empty() && std::find(extensions.begin(), extensions.end(), lowerExt(name)) == extensions.end())
			continue;
		names.push_back(name);
	}
	// Sorts by byte value, so uppercase names come first: "B.txt" precedes "a.txt".
	std::sort(names.begin(), names.end());
	for (const std::string& name : names) {
		ofFile file;
		// Each entry is a Reference ofFile, so nothing is opened until getFile asks for another
		// mode.
		file.open(ofFilePath::join(myDir, name), ofFile::Reference);
		files.push_back(file);
	}
	return int(files.size());
}

std::string ofDirectory::getOriginalDirectory() const { return originalDirectory; }

std::string ofDirectory::getName(unsigned int position) const {
	return position < files.size() ? files[position].getFileName() : "";
}

std::string ofDirectory::getPath(unsigned int position) const {
	// Built from originalDirectory, the unresolved form, unlike files[position].path(), which
	// holds the resolved one. Out-of-range positions give "".
	return position < files.size() ? originalDirectory + getName(position) : "";
}

// Returns a copy, so changing its mode opens a stream on the copy only and the stored entry stays
// a Reference. Out-of-range positions give a default, pathless ofFile.
ofFile ofDirectory::getFile(unsigned int position, ofFile::Mode mode, bool binary) const {
	if (position >= files.size()) return ofFile();
	ofFile file = files[position];
	file.changeMode(mode, binary);
	return file;
}

const std::vector<ofFile>& ofDirectory::getFiles() const { return files; }

ofFile ofDirectory::operator[](unsigned int position) const { return getFile(position); }

bool ofDirectory::getShowHidden() const { return showHidden; }

// Same as close(): the listing stays.
void ofDirectory::reset() { close(); }

// Re-sorts by file name only, the same order listDir already produces.
void ofDirectory::sort() {
	std::sort(files.begin(), files.end(),
	          [](const ofFile& a, const ofFile& b) { return a.getFileName() < b.getFileName(); });
}

unsigned int ofDirectory::size() const { return unsigned(files.size()); }
int ofDirectory::numFiles() { return int(size()); }

bool ofDirectory::operator==(const ofDirectory& dir) const { return getAbsolutePath() == dir.getAbsolutePath(); }
bool ofDirectory::operator!=(const ofDirectory& dir) const { return !(*this == dir); }
bool ofDirectory::operator<(const ofDirectory& dir) const { return getAbsolutePath() < dir.getAbsolutePath(); }

// Anything at the path, even a plain file, counts as success with a warning. recursive chooses
// create_directories, which makes missing parents; create_directory fails when the parent is
// missing.
bool ofDirectory::createDirectory(const std::string& dirPath, bool bRelativeToData, bool recursive) {
	std::string path = resolvePath(dirPath, bRelativeToData);
	std::error_code ec;
	if (fs::exists(path, ec)) {
		ofLogWarning("ofDirectory") << "createDirectory(): directory already exists: \"" << path << "\"";
		return true;
	}
	bool ok = recursive ? fs::create_directories(path, ec) : fs::create_directory(path, ec);
	if (!ok || ec) {
		ofLogError("ofDirectory") << "createDirectory(): couldn't create directory \"" << path
		                          << "\": " << (ec ? ec.message() : std::string("unknown error"));
		return false;
	}
	return true;
}

bool ofDirectory::isDirectoryEmpty(const std::string& dirPath, bool bRelativeToData) {
	std::string path = resolvePath(dirPath, bRelativeToData);
	std::error_code ec;
	if (path.empty() || !fs::is_directory(path, ec)) return false;
	// A missing path or a plain file gives false.
	return fs::is_empty(path, ec) && !ec;
}

bool ofDirectory::doesDirectoryExist(const std::string& dirPath, bool bRelativeToData) {
	std::string path = resolvePath(dirPath, bRelativeToData);
	std::error_code ec;
	return !path.empty() && fs::exists(path, ec);
}

// deleteIfNotEmpty chooses remove_all. Without it, fs::remove fails on a non-empty directory and
// the error is logged.
bool ofDirectory::removeDirectory(const std::string& path, bool deleteIfNotEmpty, bool bRelativeToData) {
	std::string p = resolvePath(path, bRelativeToData);
	std::error_code ec;
	if (!fs::is_directory(p, ec)) {
		ofLogError("ofDirectory") << "removeDirectory(): directory \"" << p << "\" does not exist";
		return false;
	}
	if (deleteIfNotEmpty)
		fs::remove_all(p, ec);
	else
		fs::remove(p, ec);
	if (ec) {
		ofLogError("ofDirectory") << "removeDirectory(): unable to remove directory \"" << p << "\": " << ec.message();
		return false;
	}
	return true;
}
