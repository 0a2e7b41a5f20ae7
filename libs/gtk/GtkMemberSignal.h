#pragma once

#include <gtk/gtk.h>

// Connects a GTK signal to a member function without arguments: each emission calls
// (owner->*method)(). The binding lives as long as the connection. A null widget (missing from the
// view file) connects nothing.
template <class Owner>
class GtkMemberSignal {
public:
	using Method = void (Owner::*)();

	static void connect(gpointer widget, const char* signal, Method method, Owner* owner) {
		if (!widget) return;
		g_signal_connect_data(widget, signal, G_CALLBACK(emitted), new Binding{owner, method}, release,
		                      GConnectFlags(0));
	}

private:
	struct Binding {
		Owner* owner;
		Method method;
	};

	static void emitted(gpointer, gpointer data) {
		auto* binding = static_cast<Binding*>(data);
		(binding->owner->*(binding->method))();
	}
	static void release(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }
};

template <class Owner>
void connectMember(gpointer widget, const char* signal, void (Owner::*method)(), Owner* owner) {
	GtkMemberSignal<Owner>::connect(widget, signal, method, owner);
}
