/*
 * Owns a GtkBuilder loaded from a file and answers lookups by id. load keeps the builder only on
 * success, so isLoaded stays false after a failed first load, and object and ids return empty
 * results until then. The destructor destroys parentless windows before dropping the builder's
 * reference.
 */
#include "GtkBuilderFile.h"

#include "ofConsoleLine.h"

#include <iostream>

GtkBuilderFile::~GtkBuilderFile() {
	if (!builder) {
		return;
	}
	// Top-level windows are held by GTK's window list, not by the builder: destroy them here.
	GSList* objects = gtk_builder_get_objects(builder);
	for (GSList* it = objects; it; it = it->next) {
		if (GTK_IS_WINDOW(it->data) && gtk_widget_get_parent(GTK_WIDGET(it->data)) == nullptr) {
			gtk_widget_destroy(GTK_WIDGET(it->data));
		}
	}
	// The list from gtk_builder_get_objects is the caller's to free, while the objects themselves
	// stay with the builder.
	g_slist_free(objects);
	g_object_unref(builder);
}

bool GtkBuilderFile::load(const std::string& path) {
	GtkBuilder* made = gtk_builder_new();
	GError* error = nullptr;
	// On failure the new builder is released and the member builder is left as it was.
	if (!gtk_builder_add_from_file(made, path.c_str(), &error)) {
		ofConsoleLine(ofConsoleLine::To::Error)
		        << "GtkBuilderFile :: load : cannot load " << path << ": " << (error ? error->message : "?");
		if (error) {
			g_error_free(error);
		}
		g_object_unref(made);
		return false;
	}
	builder = made;
	return true;
}

GObject* GtkBuilderFile::object(const std::string& id, GType type) const {
	if (!builder) {
		return nullptr;
	}
	GObject* found = gtk_builder_get_object(builder, id.c_str());
	// A type mismatch returns null, so widget() never casts an object of the wrong type.
	if (!found || !g_type_is_a(G_OBJECT_TYPE(found), type)) {
		return nullptr;
	}
	return found;
}

std::vector<std::string> GtkBuilderFile::ids() const {
	std::vector<std::string> out;
	if (!builder) {
		return out;
	}
	GSList* objects = gtk_builder_get_objects(builder);
	for (GSList* it = objects; it; it = it->next) {
		// Objects that are not buildable (adjustments) keep their id as plain object data.
		const char* name =
		        GTK_IS_BUILDABLE(it->data)
		                ? gtk_buildable_get_name(GTK_BUILDABLE(it->data))
		                : static_cast<const char*>(g_object_get_data(G_OBJECT(it->data), "gtk-builder-name"));
		// Empty names and names starting with ___object_ are left out of the list.
		if (name && *name && std::string(name).rfind("___object_", 0) != 0) {
			out.emplace_back(name);
		}
	}
	g_slist_free(objects);
	return out;
}
