/*
 * Builds one top-level menu from a fixed command table, and routes both item activation and Ctrl
 * keys through run. run picks the matching callback from Actions. install clears the bar and
 * creates the accelerator group once, then binds the group to the first window it is given. That
 * window and the top item are tracked by weak pointers, so the destructor touches only objects
 * that still exist. Each item's signal carries a heap ItemBinding that is deleted when the handler
 * is disconnected.
 */
#include "MainMenuController.h"

#include <cctype>
#include <utility>

namespace {

// What a menu item's "activate" handler needs.
struct ItemBinding {
	const MainMenuController* controller;
	MainMenuController::Command command;
};

// Fires on the GTK main loop when an item is chosen or its accelerator is pressed; the controller
// must outlive the item, which its destructor enforces by destroying topItem.
void onItemActivated(GtkMenuItem*, gpointer data) {
	const auto* binding = static_cast<const ItemBinding*>(data);
	binding->controller->run(binding->command);
}

// This is the destroy notify of g_signal_connect_data, so a binding is deleted whenever its item
// goes, whether install clears the bar or the destructor destroys topItem.
void freeBinding(gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); }

} // namespace

MainMenuController::MainMenuController(Actions actions) : actions(std::move(actions)) {}

MainMenuController::~MainMenuController() {
	if (topItem) {
		GtkWidget* item = topItem;
		// The weak pointer is dropped first, so finalising the item no longer writes into topItem.
		g_object_remove_weak_pointer(G_OBJECT(item), reinterpret_cast<gpointer*>(&topItem));
		gtk_widget_destroy(item);
	}
	if (accelGroup) {
		if (accelWindow) {
			// accelWindow was nulled by its weak pointer if the window already went; in that case
			// only the group's own reference is released.
			gtk_window_remove_accel_group(accelWindow, accelGroup);
			g_object_remove_weak_pointer(G_OBJECT(accelWindow), reinterpret_cast<gpointer*>(&accelWindow));
		}
		g_object_unref(accelGroup);
	}
}

const std::vector<MainMenuController::Entry>& MainMenuController::commands() {
	// A separator precedes each command; None entries carry no title or key.
	static const std::vector<Entry> table = {
	        {Command::None, nullptr, 0}, {Command::AudioSettings, "Audio Settings", 'a'},
	        {Command::None, nullptr, 0}, {Command::FullScreen, "Enter Full Screen", 'f'},
	        {Command::None, nullptr, 0}, {Command::Quit, "Quit", 'q'},
	};
	return table;
}

MainMenuController::Command MainMenuController::commandForKey(int key) {
	// Keys outside 1..127 never match, and this also keeps std::tolower within its defined range.
	// For example 'Q' (81) lowers to 'q' and finds Quit.
	if (key <= 0 || key > 127) {
		return Command::None;
	}
	const char lower = char(std::tolower(key));
	for (const Entry& entry : commands()) {
		if (entry.command != Command::None && entry.key == lower) {
			return entry.command;
		}
	}
	return Command::None;
}

void MainMenuController::run(Command command) const {
	const std::function<void()>* action = nullptr;
	switch (command) {
		case Command::AudioSettings:
			action = &actions.onAudioSettingsSelected;
			break;
		case Command::FullScreen:
			action = &actions.toggleFullScreen;
			break;
		case Command::Quit:
			action = &actions.onQuitAppSelected;
			break;
		case Command::None:
			break;
	}
	// An unset std::function is skipped, so callers may leave any action empty.
	if (action && *action) {
		(*action)();
	}
}

void MainMenuController::install(GtkMenuShell* bar, GtkWindow* window) {
	if (!bar) {
		return;
	}
	// Destroying the old children, a previous top item included, disconnects their handlers and so
	// frees their bindings.
	GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
	for (GList* it = old; it; it = it->next) {
		gtk_widget_destroy(GTK_WIDGET(it->data));
	}
	g_list_free(old);

	if (!accelGroup) {
		accelGroup = gtk_accel_group_new();
	}
	// Only the first window passed gets the group; a later call with another window leaves the
	// keys bound to the first.
	if (window && !accelWindow) {
		accelWindow = window;
		g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&accelWindow));
		gtk_window_add_accel_group(window, accelGroup);
	}

	// The one top-level item carries the program's name, as a desktop shows it.
	GtkWidget* top = gtk_menu_item_new_with_label("Kelvory");
	// A repeated install stops tracking the previous item before tracking the new one.
	if (topItem) {
		g_object_remove_weak_pointer(G_OBJECT(topItem), reinterpret_cast<gpointer*>(&topItem));
	}
	topItem = top;
	g_object_add_weak_pointer(G_OBJECT(top), reinterpret_cast<gpointer*>(&topItem));
	GtkWidget* menu = gtk_menu_new();
	gtk_menu_set_accel_group(GTK_MENU(menu), accelGroup);
	gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
	for (const Entry& entry : commands()) {
		GtkWidget* item = nullptr;
		if (entry.command == Command::None) {
			item = gtk_separator_menu_item_new();
		} else {
			item = gtk_menu_item_new_with_label(entry.title);
			// The key's keyval with GDK_CONTROL_MASK makes the shortcut, e.g. 'a' gives Ctrl+A,
			// and GTK_ACCEL_VISIBLE shows it beside the label.
			gtk_widget_add_accelerator(item, "activate", accelGroup, gdk_unicode_to_keyval(guint32(entry.key)),
			                           GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
			g_signal_connect_data(item, "activate", G_CALLBACK(onItemActivated), new ItemBinding{this, entry.command},
			                      freeBinding, GConnectFlags(0));
		}
		gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
	}
	gtk_menu_shell_append(bar, top);
	gtk_widget_show_all(GTK_WIDGET(bar));
}
