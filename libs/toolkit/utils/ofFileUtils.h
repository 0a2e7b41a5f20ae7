/*
 * Declares the byte buffer, path helpers, file stream and directory listing types, plus two free
 * functions that load or save a whole ofBuffer. ofFile derives from std::fstream, so any stream
 * operator works on it once a non-Reference mode has opened the stream. ofDirectory hands out
 * ofFile copies from its listing. ofFilePath and the static copy, move and exists helpers treat
 * paths as data-relative by default, while ofFile and ofDirectory resolve their path when opened.
 */
#pragma once

#include "ofConstants.h"

// ---------------------------------------------------------------------------
// A block of bytes, readable as text or line by line.
class ofBuffer {
public:
	// Empty buffer: size() is 0 and getBinaryBuffer() points at a single '\0'.
	ofBuffer();
	// Copies size bytes; embedded zeros are kept.
	ofBuffer(const char* buffer, unsigned int size);
	ofBuffer(const std::string& text);
	ofBuffer(std::istream& stream);

	void set(const char* buffer, unsigned int size);
	void set(const std::string& text);
	// Replaces the contents with the rest of the stream. Returns false only when the stream has
	// already failed, leaving the buffer empty.
	bool set(std::istream& stream);
	void append(const std::string& buffer);
	void append(const char* buffer, unsigned int size);

	bool writeTo(std::ostream& stream) const;

	void clear();
	// Resizes to size zero bytes, with a negative size treated as 0, ready to be filled through
	// getBinaryBuffer.
	void allocate(long size);

	// Points at size() bytes followed by a '\0', so it works as a C string when the data holds no
	// zero byte. Any set, append or allocate may move it.
	char* getBinaryBuffer();
	const char* getBinaryBuffer() const;

	std::string getText() const;
	operator std::string() const;
	ofBuffer& operator=(const std::string& text);

	long size() const;

	// Reads from an internal cursor; resetLineReader starts again.
	std::string getNextLine();
	std::string getFirstLine();
	// True when the cursor is at the end of the data.
	bool isLastLine();
	void resetLineReader();

	friend std::ostream& operator<<(std::ostream& ostr, const ofBuffer& buf);
	friend std::istream& operator>>(std::istream& istr, ofBuffer& buf);

private:
	std::vector<char> buffer; // always ends with an extra '\0'
	// Index of the first unread byte for getNextLine. set(), clear() and resetLineReader() put it
	// back to 0.
	size_t nextLinePos;
};

// Reads/writes `ofToDataPath(path, true)`.
ofBuffer ofBufferFromFile(const std::string& path, bool binary = false);
// Writes size() bytes. Returns false if the file can't be opened or the write fails.
bool ofBufferToFile(const std::string& path, ofBuffer& buffer, bool binary = false);

// ---------------------------------------------------------------------------
class ofFilePath {
public:
	// Returns the extension of the last path component, without the dot. Gives "" for no extension
	// or a leading-dot name.
	static std::string getFileExt(const std::string& filename);
	static std::string removeExt(const std::string& filename);
	static std::string addLeadingSlash(const std::string& path);
	static std::string addTrailingSlash(const std::string& path);
	static std::string removeTrailingSlash(const std::string& path);
	static std::string getPathForDirectory(const std::string& path);
	// With bRelativeToData, the path goes through ofToDataPath. Otherwise a relative path gets the
	// working directory prepended.
	static std::string getAbsolutePath(const std::string& path, bool bRelativeToData = true);

	// Only a leading '/' counts.
	static bool isAbsolute(const std::string& path);

	static std::string getFileName(const std::string& filePath, bool bRelativeToData = true);
	static std::string getBaseName(const std::string& filePath);

	// Ends in a slash, or is "" when the path has no directory part.
	static std::string getEnclosingDirectory(const std::string& filePath, bool bRelativeToData = true);
	static bool createEnclosingDirectory(const std::string& filePath, bool bRelativeToData = true,
	                                     bool bRecursive = true);
	// With a trailing slash.
	static std::string getCurrentWorkingDirectory();
	// Joined with std::filesystem's operator/, so an absolute path2 replaces path1.
	static std::string join(const std::string& path1, const std::string& path2);

	// Read from /proc/self/exe. Gives "" with a logged error when that fails.
	static std::string getCurrentExePath();
	// The directory holding the running executable, with a trailing slash.
	static std::string getCurrentExeDir();

	// Tries HOME first, then the password database.
	static std::string getUserHomeDir();
};

// ---------------------------------------------------------------------------
// A file stream on a path inside the data folder.
class ofFile : public std::fstream {
public:
	// Reference tracks a path without opening a stream. The other modes open it: WriteOnly
	// truncates, and Append writes at the end.
	enum Mode { Reference, ReadOnly, WriteOnly, ReadWrite, Append };

	ofFile();
	// Opens right away. A failed open leaves the path set and the stream closed.
	ofFile(const std::string& filePath, Mode mode = ReadOnly, bool binary = false);
	// Reopens a new stream on the same path and mode rather than sharing one.
	ofFile(const ofFile& mom);
	ofFile& operator=(const ofFile& mom);
	~ofFile() override;

	// The path is passed through ofToDataPath. Write modes create missing parent directories.
	bool open(const std::string& path, Mode mode = ReadOnly, bool binary = false);
	bool changeMode(Mode mode, bool binary = false);
	// Also forgets the path and returns to Reference mode.
	void close();
	// Creates an empty file and missing parents without truncating an existing file.
	bool create();

	bool exists() const;
	std::string path() const;

	// Without the dot.
	std::string getExtension() const;
	std::string getFileName() const;
	std::string getBaseName() const;
	std::string getEnclosingDirectory() const;
	std::string getAbsolutePath() const;

	bool canRead() const;
	bool canWrite() const;
	bool canExecute() const;

	bool isFile() const;
	bool isLink() const;
	bool isDirectory() const;
	bool isDevice() const;
	bool isHidden() const;

	void setWriteable(bool writeable = true);
	void setReadOnly(bool readable = true);
	void setExecutable(bool executable = true);

	bool copyTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);
	bool moveTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);
	bool renameTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);

	// recursive also removes a directory and its contents.
	bool remove(bool recursive = false);

	// Gives 0 when the size can't be read.
	uint64_t getSize() const;

	// Compares absolute path strings.
	bool operator==(const ofFile& file) const;
	bool operator!=(const ofFile& file) const;
	bool operator<(const ofFile& file) const;
	bool operator<=(const ofFile& file) const;
	bool operator>(const ofFile& file) const;
	bool operator>=(const ofFile& file) const;

	// Reads the whole file through its own ifstream, independent of this stream.
	ofBuffer readToBuffer();
	// Needs a write mode; writes at the stream's current position.
	bool writeFromBuffer(const ofBuffer& buffer);

	static bool copyFromTo(const std::string& pathSrc, const std::string& pathDst, bool bRelativeToData = true,
	                       bool overwrite = false);
	static bool moveFromTo(const std::string& pathSrc, const std::string& pathDst, bool bRelativeToData = true,
	                       bool overwrite = false);
	// True for a directory as well.
	static bool doesFileExist(const std::string& fPath, bool bRelativeToData = true);
	static bool removeFile(const std::string& path, bool bRelativeToData = true);

private:
	bool isWriteMode() const;
	bool openStream(Mode _mode, bool binary);
	void copyFrom(const ofFile& mom);

	std::string myFile; // resolved path
	// Mode the stream was last opened with; Reference after close().
	Mode mode;
	// Whether the stream opens with ios::binary; readToBuffer uses it too.
	bool binary;
};

// ---------------------------------------------------------------------------
class ofDirectory {
public:
	ofDirectory();
	ofDirectory(const std::string& path);

	// Does not list; call listDir afterwards.
	void open(const std::string& path);
	// Leaves any earlier listing in place.
	void close();
	bool create(bool recursive = false);

	bool exists() const;
	std::string path() const;
	std::string getAbsolutePath() const;

	bool canRead() const;
	bool canWrite() const;
	bool canExecute() const;
	bool isDirectory() const;
	bool isHidden() const;

	void setWriteable(bool writeable = true);
	void setReadOnly(bool readable = true);
	void setExecutable(bool executable = true);
	void setShowHidden(bool showHidden);

	bool copyTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);
	bool moveTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);
	bool renameTo(const std::string& path, bool bRelativeToData = true, bool overwrite = false);
	// Needs an existing directory. recursive removes its contents too.
	bool remove(bool recursive);

	// Extension filter for listDir (without the dot, case-insensitive).
	void allowExt(const std::string& extension);
	// Lists the directory (sorted by name); returns the number of entries.
	int listDir(const std::string& path);
	int listDir();

	// The path as given to open, with a trailing slash but not resolved.
	std::string getOriginalDirectory() const;
	std::string getName(unsigned int position) const;
	// originalDirectory plus the entry's name.
	std::string getPath(unsigned int position) const;
	// Returns a copy opened in mode. Positions past the end yield a pathless ofFile.
	ofFile getFile(unsigned int position, ofFile::Mode mode = ofFile::Reference, bool binary = false) const;
	const std::vector<ofFile>& getFiles() const;

	ofFile operator[](unsigned int position) const;

	bool getShowHidden() const;

	void reset();
	void sort();

	unsigned int size() const;
	int numFiles();

	std::vector<ofFile>::const_iterator begin() const { return files.begin(); }
	std::vector<ofFile>::const_iterator end() const { return files.end(); }

	bool operator==(const ofDirectory& dir) const;
	bool operator!=(const ofDirectory& dir) const;
	bool operator<(const ofDirectory& dir) const;

	// Anything already at the path counts as success.
	static bool createDirectory(const std::string& dirPath, bool bRelativeToData = true, bool recursive = false);
	static bool isDirectoryEmpty(const std::string& dirPath, bool bRelativeToData = true);
	// True when anything (even a plain file) exists at the path.
	static bool doesDirectoryExist(const std::string& dirPath, bool bRelativeToData = true);
	// Without deleteIfNotEmpty, a non-empty directory is kept and false is returned.
	static bool removeDirectory(const std::string& path, bool deleteIfNotEmpty, bool bRelativeToData = true);

private:
	std::string myDir; // resolved path
	// Used by getPath and getOriginalDirectory.
	std::string originalDirectory;
	// Lowercased extensions from allowExt; empty means no filter.
	std::vector<std::string> extensions;
	// Result of the last listDir: one Reference ofFile per entry, sorted by name.
	std::vector<ofFile> files;
	// Whether listDir includes names starting with '.'; false by default.
	bool showHidden;
};
