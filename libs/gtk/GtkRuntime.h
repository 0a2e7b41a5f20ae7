#pragma once
// GTK on the program's main thread. start() runs once: it keeps the process locale as it is (GTK
// would switch it, and the settings files would then be written with other decimal marks) and
// uses the X11 back end (the 3D window is an X11 window). pump() handles what is pending and
// returns at once; it never waits and never nests.
class GtkRuntime {
public:
	// True when GTK runs; false without a display or when GTK cannot start (said once).
	static bool start();
	static bool isRunning();
	// Dispatches pending GTK events, at most a bounded number, without blocking.
	static void pump();
};
