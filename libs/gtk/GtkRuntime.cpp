/*
 * Starts GTK once per process and pumps its default main context without blocking. A file-level
 * state records the outcome, so a later start returns the first result without retrying, and pump
 * does nothing unless start succeeded.
 */
#include "GtkRuntime.h"

#include "ofConsoleLine.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>

namespace {

enum class State { NotStarted, Running, Failed };
State state = State::NotStarted;

// Enough for a burst of input and redraws, bounded so a busy source cannot hold a frame.
constexpr int kMaxDispatchesPerPump = 200;

} // namespace

bool GtkRuntime::start() {
	if (state != State::NotStarted) {
		return state == State::Running;
	}
	// An unset or empty DISPLAY fails before GTK is touched, and the failure is printed only this
	// once.
	const char* display = std::getenv("DISPLAY");
	if (display == nullptr || *display == '\0') {
		ofConsoleLine(ofConsoleLine::To::Error) << "GtkRuntime :: start : no X display, native windows are off";
		state = State::Failed;
		return false;
	}
	gtk_disable_setlocale();
	gdk_set_allowed_backends("x11");
	if (!gtk_init_check(nullptr, nullptr)) {
		ofConsoleLine(ofConsoleLine::To::Error)
		        << "GtkRuntime :: start : GTK could not start on display " << display << ", native windows are off";
		state = State::Failed;
		return false;
	}
	state = State::Running;
	return true;
}

bool GtkRuntime::isRunning() { return state == State::Running; }

void GtkRuntime::pump() {
	if (state != State::Running) {
		return;
	}
	// Called with FALSE, g_main_context_iteration returns false when nothing was dispatched, which
	// ends the loop early.
	for (int i = 0; i < kMaxDispatchesPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {}
}
