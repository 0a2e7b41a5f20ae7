/*
 * Runs a private PulseAudio daemon for the tests and lets them drive it with pactl and pacat.
 * start makes a temporary folder and script, and launch spawns the server through setpriv with an
 * environment pointing into that folder, then polls its socket until it answers. start then points
 * PULSE_SERVER at the server and remembers the previous value so stop can restore it. kill, hold
 * and restart act out a crash, a stall and a recovery, while run starts a tool against the server
 * and returns its exit status. The file also gives sanitizer defaults to the programs that link
 * it.
 */
#include "PrivatePulseServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AsanDefaultOptions.h"

extern char** environ;

namespace {

// A connect succeeds only once the server is listening on the socket, so this is the readiness
// probe.
bool socketAnswers(const std::string& path) {
	int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0) return false;
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	// The zero-initialised address keeps the last byte of sun_path a terminator, because at most
	// its size minus one bytes are copied.
	std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
	const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
	::close(fd);
	return ok;
}

// Copies this process's environment, drops every entry whose name appears in set or unset, then
// appends the set pairs. Each name in set therefore appears exactly once, e.g. an inherited
// PULSE_SERVER=x is replaced by PULSE_SERVER=unix:<socket>.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& unset) {
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		bool drop = false;
		for (const auto& s : set) drop = drop || s.first == name;
		for (const auto& u : unset) drop = drop || u == name;
		if (!drop) env.push_back(entry);
	}
	for (const auto& s : set) env.push_back(s.first + "=" + s.second);
	return env;
}

// posix_spawnp looks argv[0] up on PATH, and stdin is /dev/null. The char pointers point into the
// argv and env strings, which outlive the call. Returns -1 when the spawn fails.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath) {
	std::vector<char*> args, envp;
	for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
	envp.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	if (!logPath.empty()) {
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
		// File actions run in order, so stderr duplicates the log just opened on stdout, and both
		// append to it.
		posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
	}
	pid_t child = -1;
	if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child = -1;
	posix_spawn_file_actions_destroy(&actions);
	return child;
}

// Spaces in a module argument's value are escaped for PulseAudio's parser.
std::string escapedForModule(const std::string& text) {
	std::string escaped;
	for (char c : text) {
		if (c == ' ') escaped += '\\';
		escaped += c;
	}
	return escaped;
}

int waitFor(pid_t child) {
	int status = 0;
	// The wait is retried when a signal interrupts it. A child killed by a signal yields -1, like
	// a failed wait, and never a valid exit code from 0 to 255.
	while (::waitpid(child, &status, 0) < 0) {
		if (errno != EINTR) return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PrivatePulseServer::~PrivatePulseServer() { stop(); }

bool PrivatePulseServer::start() {
	// Calling start again while a server runs changes nothing.
	if (running()) return true;
	// mkdtemp replaces the X's in place, so pattern holds the new folder's name afterwards.
	char pattern[] = "/tmp/kelvory-pulse-XXXXXX";
	if (!::mkdtemp(pattern)) {
		error = "mkdtemp failed";
		return false;
	}
	dir = pattern;
	const std::string runtime = dir + "/runtime";
	std::filesystem::create_directories(runtime);
	// Restricts the runtime folder, which holds the socket, to its owner.
	std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
	const std::string socketPath = runtime + "/native";
	server = "unix:" + socketPath;

	const std::string script = dir + "/kelvory.pa";
	{
		std::ofstream pa(script);
		pa << "load-module module-native-protocol-unix socket=" << socketPath << " auth-anonymous=1\n"
		   << "load-module module-null-sink " << nullSinkArguments("speakers", "Speakers") << "\n"
		   << "load-module module-null-sink " << nullSinkArguments("soundflower", "Soundflower (2ch)") << "\n"
		   << "set-default-sink speakers\n";
	}
	// PULSE_SERVER changes only after the server answers, so a failed start leaves this process's
	// environment as it was.
	if (!launch()) return false;
	const char* previous = std::getenv("PULSE_SERVER");
	// The old value, or its absence, is saved before being overwritten so stop can restore or
	// unset it.
	hadPreviousServer = previous != nullptr;
	previousServer = previous ? previous : "";
	::setenv("PULSE_SERVER", server.c_str(), 1);
	serverSet = true;
	return true;
}

bool PrivatePulseServer::launch() {
	const std::string runtime = dir + "/runtime";
	const std::string socketPath = runtime + "/native";
	const std::string script = dir + "/kelvory.pa";
	// The child must not inherit PULSE_SERVER, which a previous start in this process may have
	// set, so it is unset along with DBUS_SESSION_BUS_ADDRESS and DISPLAY.
	const auto env = environmentWith({{"HOME", dir},
	                                  {"XDG_RUNTIME_DIR", runtime},
	                                  {"PULSE_RUNTIME_PATH", runtime},
	                                  {"PULSE_STATE_PATH", dir + "/state"},
	                                  {"XDG_CONFIG_HOME", dir + "/config"}},
	                                 {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER"});
	// setpriv (util-linux) makes the server end with this process even when a test dies halfway.
	pid = spawn({"setpriv", "--pdeathsig", "TERM", "pulseaudio", "-n", "--daemonize=no", "--system=no",
	             "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no", "--log-target=stderr", "-F", script},
	            env, dir + "/server.log");
	if (pid <= 0) {
		error = "could not run pulseaudio";
		pid = -1;
		return false;
	}
	// The socket is probed every 20 ms for up to 10 s, about 500 attempts.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!socketAnswers(socketPath)) {
		int status = 0;
		// Reaping with WNOHANG finds a server that has already exited, so a failed launch reports
		// at once instead of waiting out the deadline.
		if (::waitpid(pid, &status, WNOHANG) == pid || std::chrono::steady_clock::now() > deadline) {
			std::ifstream log(dir + "/server.log");
			std::stringstream text;
			text << log.rdbuf();
			error = "pulseaudio did not come up:\n" + text.str();
			// stop also removes the folder and clears dir, so a later restart falls back to a full
			// start.
			stop();
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return true;
}

void PrivatePulseServer::kill() {
	if (pid <= 0) return;
	::kill(pid, SIGKILL);
	int status = 0;
	while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
	pid = -1;
}

void PrivatePulseServer::hold(bool held) const {
	// Does nothing when no server is running.
	if (pid > 0) ::kill(pid, held ? SIGSTOP : SIGCONT);
}

bool PrivatePulseServer::restart() {
	if (running()) return true;
	// With no folder left, for example after stop, a restart has to write a new folder and script.
	if (dir.empty()) return start();
	return launch();
}

void PrivatePulseServer::stop() {
	if (pid > 0) {
		::kill(pid, SIGTERM);
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		int status = 0;
		while (::waitpid(pid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() > deadline) {
				::kill(pid, SIGKILL);
				::waitpid(pid, &status, 0);
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		pid = -1;
	}
	// serverSet keeps a stop without a successful start from touching PULSE_SERVER.
	if (serverSet) {
		if (hadPreviousServer) {
			::setenv("PULSE_SERVER", previousServer.c_str(), 1);
		} else {
			::unsetenv("PULSE_SERVER");
		}
		serverSet = false;
	}
	if (!dir.empty()) {
		// The error_code overload keeps remove_all from throwing, which matters because the
		// destructor calls stop.
		std::error_code ignored;
		std::filesystem::remove_all(dir, ignored);
		dir.clear();
	}
}

std::string PrivatePulseServer::output(const std::string& command) {
	std::string out;
	// popen runs the command through the shell with this process's environment, so the
	// PULSE_SERVER set by start applies.
	if (FILE* p = ::popen(command.c_str(), "r")) {
		char buffer[4096];
		for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
		::pclose(p);
	}
	return out;
}

float PrivatePulseServer::peakOf(const std::string& raw) {
	float peak = 0;
	// A trailing fragment shorter than a float is ignored, e.g. 10 bytes give two samples.
	for (std::size_t i = 0; i + sizeof(float) <= raw.size(); i += sizeof(float)) {
		float v;
		// memcpy reads each float without relying on the string's alignment.
		std::memcpy(&v, raw.data() + i, sizeof v);
		// fabs counts negative samples too, so -0.8 gives a peak of 0.8.
		if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
	}
	return peak;
}

int PrivatePulseServer::run(const std::vector<std::string>& argv) const {
	if (!running()) return -1;
	// The tool gets this process's environment with only PULSE_SERVER replaced.
	const auto env = environmentWith({{"PULSE_SERVER", server}}, {});
	const pid_t child = spawn(argv, env, dir + "/tools.log");
	// Returns -1 when no server runs, the spawn fails or the tool is ended by a signal; otherwise
	// the tool's exit code.
	return child > 0 ? waitFor(child) : -1;
}

std::string PrivatePulseServer::nullSinkArguments(const std::string& name, const std::string& description) {
	// The description is quoted and its spaces escaped so it stays one property value.
	return "sink_name=" + name + " sink_properties=device.description=\"" + escapedForModule(description) + "\"";
}

bool PrivatePulseServer::addNullSink(const std::string& name, const std::string& description) const {
	return run({"pactl", "load-module", "module-null-sink", nullSinkArguments(name, description)}) == 0;
}

bool PrivatePulseServer::addNullSource(const std::string& name, const std::string& description) const {
	// A null source takes its description as a plain description= argument rather than through
	// sink_properties.
	return run({"pactl", "load-module", "module-null-source", "source_name=" + name,
	            "description=\"" + escapedForModule(description) + "\""}) == 0;
}

int PrivatePulseServer::play(const std::string& sink, const std::vector<float>& samples, int channels, int rate) const {
	if (!running()) return -1;
	// Each call overwrites the same play.raw file in the server's folder.
	const std::string file = dir + "/play.raw";
	{
		std::ofstream raw(file, std::ios::binary);
		raw.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
	}
	// run waits for pacat to exit, so play returns only when the samples have been sent.
	return run({"pacat", "--playback", "--raw", "--device=" + sink, "--format=float32le",
	            "--rate=" + std::to_string(rate), "--channels=" + std::to_string(channels), file});
}

// libpulse is not built with ThreadSanitizer: its own hand-offs (memory blocks, packets, shared
// ring buffers, its mutex objects, tag structs) look like races from outside. "race:" matches any
// frame of either stack, and our stream and device callbacks run beneath libpulse's main-loop
// frames: so the names here are only leaf functions of libpulse that never call back into code of
// ours, and "race_top:" drops only reports whose racing access is itself inside the library.
extern "C" const char* __tsan_default_suppressions() {
	return "race_top:libpulsecommon-*\n"
	       "race_top:libpulse.so*\n"
	       "race:pa_mutex_*\n"
	       "race:pa_packet_*\n"
	       "race:pa_iochannel_read*\n"
	       "race:pa_iochannel_write*\n"
	       "race:pa_srbchannel_read\n"
	       "race:pa_srbchannel_write\n"
	       "race:pa_memblock_*\n"
	       "race:pa_memblockq_*\n"
	       "race:pa_mempool_*\n"
	       "race:pa_memimport_*\n"
	       "race:pa_memexport_*\n"
	       "race:pa_shm_*\n"
	       "race:pa_flist_*\n"
	       "race:pa_fdsem_*\n"
	       "race:pa_aupdate_*\n"
	       "race:pa_tagstruct_*\n"
	       // Blocks of libpulse's own pass between its threads through its free lists (atomics
	       // inside the library), and the thread that frees one need not be the one that made it.
	       "race:pa_xfree\n";
}

// libpulse and RtAudio are built without frame pointers: the fast unwinder stops inside them, and a
// leak report would neither name the code of ours that made the allocation nor match a suppression
// by function name.
extern "C" const char* __asan_default_options() { return KELVORY_ASAN_DEFAULT_OPTIONS ":fast_unwind_on_malloc=0"; }
