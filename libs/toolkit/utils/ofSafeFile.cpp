/*
 * Implements reading, atomic replacement and set-aside copies of small files with POSIX calls. A
 * read first stats the path to sort out what is there, then opens it non-blocking, checks the
 * opened descriptor again with fstat, and reads through readAll under a size cap. A write resolves
 * symbolic links, writes a uniquely named temp file beside the target, fsyncs it, renames it over
 * the target and fsyncs the folder, then sweeps up temp files left by dead processes. keepAside
 * picks a free ".unreadable" name and copies the file there, or moves it when it cannot be opened.
 * Each failure sets a reason built from errno at the failing call.
 */
#include "ofSafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Must run right after the failing call, before anything else can overwrite errno.
std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".".
std::string folderOf(const std::string& path) {
	const auto slash = path.rfind('/');
	if (slash == std::string::npos) return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const char* data, std::size_t size) {
	while (size > 0) {
		// write may take fewer bytes than asked, so the loop advances by what was written. On
		// EINTR it retries the same chunk.
		const ssize_t n = ::write(fd, data, size);
		if (n < 0) {
			if (errno == EINTR) continue;
			return false;
		}
		data += n;
		size -= std::size_t(n);
	}
	return true;
}

// Reads fd to its end, giving up (false, errno 0) past maxBytes.
bool readAll(int fd, std::size_t maxBytes, std::string& text) {
	text.clear();
	// The file is read in 64 KiB blocks.
	std::vector<char> block(64 * 1024);
	for (;;) {
		const ssize_t n = ::read(fd, block.data(), block.size());
		if (n < 0) {
			if (errno == EINTR) continue;
			return false;
		}
		if (n == 0) return true;
		// The check comes before appending, so text never grows past maxBytes. errno is zeroed so
		// callers can tell this case from a read error.
		if (text.size() + std::size_t(n) > maxBytes) {
			errno = 0;
			return false;
		}
		text.append(block.data(), std::size_t(n));
	}
}

// "<name>.tmp<pid>-<n>" files of saves that were killed midway: removed once their process is gone.
void removeLeftovers(const std::string& target) {
	const auto slash = target.rfind('/');
	// Same split as folderOf, plus the bare file name that temp names begin with.
	const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
	const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
	DIR* dir = ::opendir(folder.c_str());
	if (!dir) return;
	while (const dirent* entry = ::readdir(dir)) {
		const std::string name = entry->d_name;
		if (name.compare(0, prefix.size(), prefix) != 0) continue;
		const std::string rest = name.substr(prefix.size());
		const auto dash = rest.find('-');
		// The rest must look like "<pid>-<n>": "settings.tmp4321-0" leaves "4321-0". A leading
		// dash, no dash, or any other character skips the entry.
		if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789-") != std::string::npos)
			continue;
		const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
		// Signal 0 only probes for the process. Only ESRCH (no such process) leads to removal, so
		// temp files of running processes, this one included, and of other users' processes
		// (EPERM) are kept.
		if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink((folder + "/" + name).c_str());
	}
	::closedir(dir);
}

void syncFolder(const std::string& folder) {
	// fsync on the folder makes a rename or a new entry in it durable.
	const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) return;
	::fsync(fd);
	::close(fd);
}

} // namespace

ofSafeFile::ReadResult ofSafeFile::read(const std::string& path, std::string& text, std::string& reason) {
	constexpr std::size_t maxBytes = kMaxReadBytes;
	text.clear();
	reason.clear();
	struct stat st {};
	// stat follows links, so a link to a regular file is read as that file.
	if (::stat(path.c_str(), &st) != 0) {
		const int err = errno;
		struct stat link {};
		// ENOENT while a link is present means the link's target is gone; this case is Refused,
		// not Missing.
		if (err == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
			reason = "is a symbolic link to nothing";
			return ReadResult::Refused;
		}
		if (err == ENOENT || err == ENOTDIR) return ReadResult::Missing; // ENOTDIR: a file where a folder should be
		// lstat may have changed errno, and errorText needs the stat error back.
		errno = err;
		reason = errorText("cannot be read");
		return ReadResult::Refused;
	}
	if (S_ISDIR(st.st_mode)) {
		reason = "is a folder, not a file";
		return ReadResult::Refused;
	}
	if (!S_ISREG(st.st_mode)) {
		reason = "is not a regular file";
		return ReadResult::Refused;
	}
	// Rejecting by size before opening avoids reading a huge file only to discard it.
	if (std::size_t(st.st_size) > maxBytes) {
		reason = "is larger than " + std::to_string(maxBytes) + " bytes";
		return ReadResult::Refused;
	}
	// Non-blocking, so a pipe swapped in after the check above cannot hang us.
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
	if (fd < 0) {
		reason = errorText("cannot be read");
		return ReadResult::Refused;
	}
	struct stat opened {};
	// Checks the object actually opened again, since the path could have changed after stat.
	bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
	if (!ok) {
		reason = "is not a regular file";
	} else if (!readAll(fd, maxBytes, text)) {
		// A zero errno comes from readAll's size limit, for example a file that grew past the
		// limit after stat.
		reason = errno ? errorText("cannot be read") : "is larger than " + std::to_string(maxBytes) + " bytes";
		ok = false;
	}
	::close(fd);
	if (!ok) {
		// No partial content is handed back on refusal.
		text.clear();
		return ReadResult::Refused;
	}
	return ReadResult::Read;
}

std::string ofSafeFile::resolveLinks(const std::string& path) {
	std::string p = path;
	// At most 40 links are followed, so a loop of links ends at whichever name was reached last.
	for (int hops = 0; hops < 40; ++hops) {
		struct stat st {};
		// Stops at the first name that is not a link, including one that does not exist; that is
		// how a dangling last link resolves to its target name.
		if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
		// A link's st_size is the length of its target. When it reports 0 a 4096-byte buffer is
		// used, and one extra byte lets a full buffer signal truncation.
		std::vector<char> target(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
		const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
		// On an error or a possibly truncated target, the walk stops at the current name.
		if (n <= 0 || std::size_t(n) >= target.size()) return p;
		const std::string to(target.data(), std::size_t(n));
		// A relative target is taken from the link's folder: "/cfg/a" pointing to "b" becomes
		// "/cfg/b".
		p = to[0] == '/' ? to : folderOf(p) + "/" + to;
	}
	return p;
}

bool ofSafeFile::write(const std::string& path, const std::string& text, std::string& reason) {
	reason.clear();
	const std::string target = resolveLinks(path);
	struct stat old {};
	// target is already resolved, so this looks at the file that will be replaced.
	const bool hadOld = ::stat(target.c_str(), &old) == 0;
	if (hadOld && S_ISDIR(old.st_mode)) {
		reason = "is a folder, not a file";
		return false;
	}
	static std::atomic<unsigned> counter{0};
	// The pid plus a per-process atomic counter keep concurrent writes on distinct names, e.g.
	// "a.json.tmp4321-0".
	const std::string temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
	// O_EXCL fails instead of reusing an existing file. The 0666 mode is reduced by the umask when
	// no old file lends its permissions.
	const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
	if (fd < 0) {
		reason = errorText("cannot create a file beside it");
		return false;
	}
	// The new file keeps the old one's permissions (a private file stays private).
	if (hadOld && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
	bool ok = writeAll(fd, text.data(), text.size());
	if (!ok) reason = errorText("cannot be written");
	// The data must reach disk before the rename, or a crash could leave the path naming an empty
	// or partial file.
	if (ok && ::fsync(fd) != 0) {
		reason = errorText("cannot be flushed to disk");
		ok = false;
	}
	// A close error counts only when nothing failed before it, so the first reason is kept.
	if (::close(fd) != 0 && ok) {
		reason = errorText("cannot be written");
		ok = false;
	}
	// The temp file sits in the target's folder, so rename replaces the target in one step.
	if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
		reason = errorText("cannot be replaced");
		ok = false;
	}
	// The target was never touched, so only the temp file needs removing.
	if (!ok) {
		::unlink(temp.c_str());
		return false;
	}
	// Makes the rename itself survive a crash.
	syncFolder(folderOf(target));
	// Runs only after a successful write.
	removeLeftovers(target);
	return true;
}

std::string ofSafeFile::keepAside(const std::string& path, std::string& reason) {
	reason.clear();
	// Content is read from the link's target, while the new name is built from path as given,
	// beside the link.
	const std::string target = resolveLinks(path);
	std::string aside;
	// Tries ".unreadable", then "-2" through "-100". A name counts as free only when lstat reports
	// ENOENT, so any other error skips that name too.
	for (int i = 1; i <= 100 && aside.empty(); ++i) {
		const std::string name = path + ".unreadable" + (i == 1 ? std::string() : "-" + std::to_string(i));
		struct stat st {};
		if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) aside = name;
	}
	if (aside.empty()) {
		reason = "has no free name beside it";
		return {};
	}
	// Non-blocking for the same reason as in read: a pipe or device cannot stall the open.
	const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
	if (in < 0) {
		// What we may not read we cannot copy: move it instead, so it is not replaced either.
		if (::rename(target.c_str(), aside.c_str()) != 0) {
			reason = errorText("cannot be moved aside");
			return {};
		}
		// Makes the move durable; after it nothing remains at the target name.
		syncFolder(folderOf(aside));
		return aside;
	}
	std::string content;
	// Copies at most 1 GiB (1 << 30 bytes); a larger file fails here.
	const bool readOk = readAll(in, std::size_t(1) << 30, content);
	::close(in);
	if (!readOk) {
		reason = errorText("cannot be read");
		return {};
	}
	// The copy is created readable by its owner only, whatever the original's mode.
	const int out = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (out < 0) {
		reason = errorText("cannot create a copy beside it");
		return {};
	}
	bool ok = writeAll(out, content.data(), content.size()) && ::fsync(out) == 0;
	if (!ok) reason = errorText("cannot write a copy beside it");
	if (::close(out) != 0 && ok) {
		reason = errorText("cannot write a copy beside it");
		ok = false;
	}
	// A partial copy is removed so it does not take up the ".unreadable" name.
	if (!ok) {
		::unlink(aside.c_str());
		return {};
	}
	syncFolder(folderOf(aside));
	return aside;
}
