#pragma once
// One GtkBuilder file and the objects it made. The top-level windows it made are destroyed with
// it, so no widget outlives its owner; lookups check the widget's type.
#include <gtk/gtk.h>

#include <string>
#include <vector>

class GtkBuilderFile {
public:
	GtkBuilderFile() = default;
	~GtkBuilderFile();
	GtkBuilderFile(const GtkBuilderFile&) = delete;
	GtkBuilderFile& operator=(const GtkBuilderFile&) = delete;

	// False (with a line on standard error) when the file is missing or malformed.
	bool load(const std::string& path);
	bool isLoaded() const { return builder != nullptr; }

	// The object with that id when it is of that type (or derives from it), else null.
	GObject* object(const std::string& id, GType type) const;
	GtkWidget* widget(const std::string& id, GType type) const { return GTK_WIDGET(object(id, type)); }
	// Every id the file gives, in no particular order.
	std::vector<std::string> ids() const;

private:
	GtkBuilder* builder = nullptr;
};
