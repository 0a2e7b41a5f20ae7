#pragma once
// The program's one menu: open the audio settings, toggle full screen, quit. One command table
// serves the menu bar at the top of the settings window (Ctrl+A, Ctrl+F, Ctrl+Q) and the same keys
// in the 3D window.
#include <gtk/gtk.h>

#include <functional>
#include <vector>

class MainMenuController {
public:
	enum class Command { None, AudioSettings, FullScreen, Quit };

	struct Entry {
		Command command; // None: a separator
		const char* title;
		char key; // with Ctrl
	};

	struct Actions {
		std::function<void()> onAudioSettingsSelected;
		std::function<void()> toggleFullScreen;
		std::function<void()> onQuitAppSelected;
	};

	explicit MainMenuController(Actions actions);
	~MainMenuController();
	MainMenuController(const MainMenuController&) = delete;
	MainMenuController& operator=(const MainMenuController&) = delete;

	// The menu, in order.
	static const std::vector<Entry>& commands();
	// The command of a Ctrl key (either case), None for other keys.
	static Command commandForKey(int key);

	// Replaces whatever the bar holds with one top-level item whose submenu is the command table,
	// and binds the keys in `window`.
	void install(GtkMenuShell* bar, GtkWindow* window);
	// Runs a command as its menu item would.
	void run(Command command) const;

private:
	Actions actions;
	GtkAccelGroup* accelGroup = nullptr;
	GtkWindow* accelWindow = nullptr;
	// The installed top-level item; its items point back here, so it goes with this controller.
	GtkWidget* topItem = nullptr;
};
