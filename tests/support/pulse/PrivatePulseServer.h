#pragma once
// A PulseAudio server of the test's own, never another one.
//
// start() makes a private folder under /tmp, writes a startup script that loads
// module-native-protocol-unix on a socket inside that folder (anonymous auth) and two null sinks,
// "speakers" (description "Speakers") and "soundflower" (description "Soundflower (2ch)"), and runs
//
//   setpriv --pdeathsig TERM pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit
//              --use-pid-file=no --log-target=stderr -F <script>
//
// with HOME, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH, PULSE_STATE_PATH and XDG_CONFIG_HOME pointing into
// that folder and DBUS_SESSION_BUS_ADDRESS and DISPLAY unset. -n skips the user's default.pa so
// nothing but the script is loaded; --system=no with a private HOME lets it run as root (it only
// warns); --exit-idle-time=-1 and --disallow-exit keep it up between tests. Then PULSE_SERVER is
// set in this process, so libpulse, RtAudio, pactl and pacat all talk to this server only.
// stop() (also the destructor) ends that one process by its pid, removes the folder and restores
// PULSE_SERVER. setpriv's parent-death signal ends the server too when the test process dies
// without stopping it (a crash, a sanitizer halting the run).
#include <string>
#include <sys/types.h>
#include <vector>

class PrivatePulseServer {
public:
	PrivatePulseServer() = default;
	~PrivatePulseServer();
	PrivatePulseServer(const PrivatePulseServer&) = delete;
	PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

	// False (with the server's log in lastError()) when the server did not come up within 10 s.
	bool start();
	void stop();
	// A crash: SIGKILL, nothing cleaned up, the folder and its stale socket stay. restart() then
	// starts a new server on the same folder and script, as a user's session would.
	// (setpriv ties the server to the thread that starts it: start and restart from one that lives.)
	void kill();
	bool restart();
	// SIGSTOP holds the server: connections stay open and nothing on them moves until SIGCONT.
	void hold(bool held) const;
	bool running() const { return pid > 0; }

	const std::string& serverString() const { return server; }
	const std::string& lastError() const { return error; }

	// Runs a PulseAudio tool (pactl, pacat...) against this server; returns its exit status.
	int run(const std::vector<std::string>& argv) const;
	// What a shell command printed on its standard output; PULSE_SERVER names this server.
	static std::string output(const std::string& command);
	// The loudest sample of a raw capture of 32-bit floats (parec --format=float32le), passing over
	// any that is not finite.
	static float peakOf(const std::string& raw);
	// Loads one more null sink (its monitor source comes with it); false when pactl fails.
	bool addNullSink(const std::string& name, const std::string& description) const;
	// Loads a null source (a microphone that always gives silence, in real time).
	bool addNullSource(const std::string& name, const std::string& description) const;
	// Module arguments of a null sink; spaces in the description are escaped for PulseAudio's parser.
	static std::string nullSinkArguments(const std::string& name, const std::string& description);
	// Plays raw interleaved float samples into a sink with pacat, waiting until it is done.
	int play(const std::string& sink, const std::vector<float>& samples, int channels, int rate) const;

private:
	std::string dir;
	std::string server;
	std::string error;
	std::string previousServer;
	bool hadPreviousServer = false;
	bool serverSet = false;
	pid_t pid = -1;
	bool launch();
};
