#include "PulseAudioBackend.h"

#include "PropertyListenerRegistry.h"
#include "SerialQueue.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The first connection, at start-up: a live server answers in milliseconds, a busy machine's in
// well under a second.
constexpr pa_usec_t kFirstConnectTimeout = 3 * PA_USEC_PER_SEC;
// A request's whole time with the server: its caller is often the main thread, between frames.
constexpr pa_usec_t kRequestTimeout = 200 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRetryInterval = PA_USEC_PER_SEC;
constexpr AudioObjectID kFirstDeviceId = 2; // 0 is "unknown", 1 the system object

enum class Kind { Sink, Source };

struct DeviceInfo {
	Kind kind = Kind::Sink;
	std::uint32_t index = PA_INVALID_INDEX;
	std::string name;
	std::string description;
	pa_cvolume volume{};
	bool mute = false;
	std::uint32_t rate = 0;
	std::uint32_t channels = 0;
	std::string monitorOf; // a monitor source: the sink it captures
};

template <typename Info>
DeviceInfo toDeviceInfo(Kind kind, const Info& i) {
	DeviceInfo d;
	d.kind = kind;
	d.index = i.index;
	d.name = i.name ? i.name : "";
	d.description = i.description && *i.description ? i.description : d.name;
	d.volume = i.volume;
	d.mute = i.mute != 0;
	d.rate = i.sample_spec.rate;
	d.channels = i.sample_spec.channels;
	if constexpr (std::is_same<Info, pa_source_info>::value) {
		if (i.monitor_of_sink_name) d.monitorOf = i.monitor_of_sink_name;
	}
	return d;
}

AudioObjectPropertyScope directionScope(Kind kind) {
	return kind == Kind::Sink ? kAudioObjectPropertyScopeOutput : kAudioObjectPropertyScopeInput;
}

bool isDirectionScope(AudioObjectPropertyScope scope) {
	return scope == kAudioObjectPropertyScopeInput || scope == kAudioObjectPropertyScopeOutput;
}

bool isAnyScope(AudioObjectPropertyScope scope) {
	return scope == kAudioObjectPropertyScopeGlobal || isDirectionScope(scope);
}

float toScalar(pa_volume_t v) { return std::clamp(float(double(v) / double(PA_VOLUME_NORM)), 0.0f, 1.0f); }

pa_volume_t fromScalar(float v) {
	return pa_volume_t(std::lround(double(std::clamp(v, 0.0f, 1.0f)) * double(PA_VOLUME_NORM)));
}

template <typename T>
std::vector<std::uint8_t> bytesOf(const T& value) {
	std::vector<std::uint8_t> bytes(sizeof(T));
	std::memcpy(bytes.data(), &value, sizeof(T));
	return bytes;
}

} // namespace

struct PulseAudioBackend::Impl {
	std::string server, clientName;
	pa_threaded_mainloop* loop = nullptr; // for the life of this object; contexts come and go on it

	// Under the loop lock:
	pa_context* context = nullptr; // the connection in use, or being made
	pa_time_event* retryTimer = nullptr;
	int connectError = PA_OK;   // why the last connection attempt failed
	bool announceReady = false; // a connection that becomes ready says so: all but the first one
	bool stalled = false;       // a request found the server not answering; none asks it until it does
	bool probing = false;       // a request left on the server whose reply ends the stall
	bool closing = false;
	std::atomic<bool> connected{false}; // written under the loop lock

	std::mutex idMutex; // taken after the loop lock, never before
	std::map<std::pair<Kind, std::string>, AudioObjectID> ids;
	std::map<AudioObjectID, std::pair<Kind, std::string>> names;
	AudioObjectID nextId = kFirstDeviceId;

	// Shared with queued notifications: a listener may drop the last reference to this back end.
	std::shared_ptr<PropertyListenerRegistry> listeners = std::make_shared<PropertyListenerRegistry>();
	SerialQueue queue{"pulse-listeners"};

	// Loop lock: the devices and defaults as the server last reported them, kept by its change
	// events. They tell real changes from other events, and answer reads while it does not answer.
	std::map<std::pair<Kind, std::uint32_t>, DeviceInfo> reported;
	std::string defaultSink, defaultSource;
	bool reportedAll = false; // the first lists and defaults of this connection have come

	static void say(const char* line) {
		std::printf("PulseAudioBackend :: connection : %s\n", line);
		std::fflush(stdout);
	}

	// A moment on the loop's clock; `passed` is set (and waiters woken) when it comes. Loop lock held
	// from construction to destruction, which frees the timer: its callback never outlives it.
	struct Deadline {
		Deadline(Impl& impl, pa_context* c, pa_usec_t after) : loop(impl.loop) {
			event = pa_context_rttime_new(c, pa_rtclock_now() + after, &Deadline::onTime, this);
			passed = event == nullptr;
		}
		~Deadline() {
			if (event) pa_threaded_mainloop_get_api(loop)->time_free(event);
		}
		Deadline(const Deadline&) = delete;
		Deadline& operator=(const Deadline&) = delete;
		static void onTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
			auto* d = static_cast<Deadline*>(self);
			d->passed = true;
			pa_threaded_mainloop_signal(d->loop, 0);
		}
		pa_threaded_mainloop* loop;
		pa_time_event* event = nullptr;
		bool passed = false;
	};

	// ---- connection (loop lock held, but in open and close)

	// The first connection, waited for a bounded time. Without an answer by then the program goes
	// on as without a server, and the attempt goes on: a server that answers later is taken then.
	void open() {
		const auto reportNoServer = [](const char* why) {
			std::printf("PulseAudioBackend :: connect : no sound server (%s), audio devices are unavailable\n", why);
			std::fflush(stdout);
		};
		loop = pa_threaded_mainloop_new();
		if (!loop) return reportNoServer("no main loop");
		if (pa_threaded_mainloop_start(loop) < 0) {
			pa_threaded_mainloop_free(loop);
			loop = nullptr;
			return reportNoServer("main loop did not start");
		}
		pa_threaded_mainloop_lock(loop);
		bool timedOut = false;
		if (pa_context* c = startConnection()) {
			Deadline deadline(*this, c, kFirstConnectTimeout);
			while (c == context && !connected && PA_CONTEXT_IS_GOOD(pa_context_get_state(c)) && !deadline.passed) {
				pa_threaded_mainloop_wait(loop);
			}
			timedOut = !connected && c == context && PA_CONTEXT_IS_GOOD(pa_context_get_state(c));
		}
		announceReady = !connected;
		const char* why = timedOut ? "timed out" : connectError == PA_OK ? "no context" : pa_strerror(connectError);
		const bool ready = connected;
		pa_threaded_mainloop_unlock(loop);
		if (!ready) reportNoServer(why);
	}

	// A new context on the loop, connecting without waiting; null when it failed at once (a retry
	// follows then, as for any failed attempt).
	pa_context* startConnection() {
		dropContext();
		context = pa_context_new(pa_threaded_mainloop_get_api(loop), clientName.c_str());
		if (!context) return nullptr;
		pa_context_set_state_callback(context, &Impl::onContextState, this);
		if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
		    0) {
			connectionFailed(context);
			return nullptr;
		}
		return context;
	}

	void dropContext() {
		if (!context) return;
		pa_context_set_state_callback(context, nullptr, nullptr);
		pa_context_set_subscribe_callback(context, nullptr, nullptr);
		pa_context_disconnect(context); // cancels its operations: none of their callbacks runs later
		pa_context_unref(context);
		context = nullptr;
		connected = false;
	}

	void connectionFailed(pa_context* c) {
		if (connected) say("lost the sound server");
		connected = false;
		stalled = false;
		probing = false;
		announceReady = true;
		connectError = pa_context_errno(c);
		// Once a second, a new connection to whatever server answers then (the device ids stay, as
		// they follow the device names).
		if (!closing && !retryTimer) {
			retryTimer = pa_context_rttime_new(c, pa_rtclock_now() + kRetryInterval, &Impl::onRetry, this);
		}
		pa_threaded_mainloop_signal(loop, 0);
	}

	static void onRetry(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* self) {
		auto* impl = static_cast<Impl*>(self);
		api->time_free(e);
		impl->retryTimer = nullptr;
		impl->startConnection();
	}

	static void onContextState(pa_context* c, void* self) {
		auto* impl = static_cast<Impl*>(self);
		if (c != impl->context) return;
		const pa_context_state_t state = pa_context_get_state(c);
		if (state == PA_CONTEXT_READY) {
			impl->reported.clear(); // of the server before, if any
			impl->defaultSink.clear();
			impl->defaultSource.clear();
			impl->reportedAll = false;
			impl->stalled = false;
			impl->probing = false;
			impl->startWatching();
			impl->connected = true;
			if (impl->announceReady) say("the sound server answers again");
			pa_threaded_mainloop_signal(impl->loop, 0);
		} else if (!PA_CONTEXT_IS_GOOD(state)) {
			impl->connectionFailed(c);
		}
	}

	void close() {
		queue.stop();
		if (!loop) return;
		pa_threaded_mainloop_lock(loop);
		closing = true;
		if (retryTimer) pa_threaded_mainloop_get_api(loop)->time_free(retryTimer);
		retryTimer = nullptr;
		dropContext(); // never waits on the server
		pa_threaded_mainloop_unlock(loop);
		pa_threaded_mainloop_stop(loop);
		pa_threaded_mainloop_free(loop);
		loop = nullptr;
	}

	// ---- a server that does not answer (loop lock held)

	// From now on no request asks the server, until the reply to a request left on it says it
	// answers again: its messages keep their order, so that reply comes after every earlier one.
	// No line: on a busy machine a live server is sometimes this slow, and reads go on meanwhile.
	void stall() {
		stalled = true;
		probe();
		pa_threaded_mainloop_signal(loop, 0); // requests waiting beside this one give up too
	}

	void probe() {
		if (probing || !context) return;
		pa_operation* op = pa_context_get_server_info(context, &Impl::onProbe, this);
		probing = op != nullptr;
		if (op) pa_operation_unref(op);
	}

	static void onProbe(pa_context* c, const pa_server_info* info, void* self) {
		auto* impl = static_cast<Impl*>(self);
		if (c != impl->context) return;
		impl->probing = false;
		if (!impl->stalled) return;
		if (!info && pa_context_errno(c) == PA_ERR_TIMEOUT) {
			impl->probe(); // libpulse gave the reply up (after 30 s): the server still does not answer
			return;
		}
		impl->stalled = false;
	}

	// ---- requests (loop lock held; never on the loop thread)

	// One request: its context and its deadline. `late` once the server did not answer in time (or
	// was not answering already): reads then answer from what it last reported, writes fail.
	// `failed` once the connection went: the request answers "not running".
	struct Request {
		Request(Impl& impl, pa_context* c)
		    : impl(impl), context(pa_context_ref(c)), deadline(impl, c, kRequestTimeout), late(impl.stalled) {}
		~Request() { pa_context_unref(context); }
		Request(const Request&) = delete;
		Request& operator=(const Request&) = delete;

		// Sends the operations the `make` functions return, all at once, and waits for their ends;
		// false when one did not end well.
		template <typename... Make>
		bool wait(Make... make) {
			if (failed || late) return false;
			pa_operation* ops[] = {make(context)...};
			bool done = true;
			for (pa_operation* op : ops) done = finish(op) && done;
			return done;
		}

		bool finish(pa_operation* op) {
			if (!op) return false;
			pa_operation_set_state_callback(op, &Impl::onOperationState, impl.loop);
			while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
				if (pa_context_get_state(context) != PA_CONTEXT_READY) failed = true;
				if (!failed && deadline.passed) impl.stall();
				if (failed || impl.stalled) {
					late = !failed;
					pa_operation_cancel(op); // its callback, which writes into this request, never runs
					break;
				}
				pa_threaded_mainloop_wait(impl.loop);
			}
			const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
			pa_operation_set_state_callback(op, nullptr, nullptr);
			pa_operation_unref(op);
			return done;
		}

		Impl& impl;
		pa_context* context;
		Deadline deadline;
		bool late;
		bool failed = false;
	};

	static void onOperationState(pa_operation*, void* loop) {
		pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
	}

	template <typename Info>
	static void collect(pa_context*, const Info* info, int eol, void* out) {
		if (eol == 0 && info) {
			constexpr Kind kind = std::is_same<Info, pa_sink_info>::value ? Kind::Sink : Kind::Source;
			static_cast<std::vector<DeviceInfo>*>(out)->push_back(toDeviceInfo(kind, *info));
		}
	}

	static void onSuccess(pa_context*, int success, void* out) { *static_cast<int*>(out) = success; }

	struct ServerDefaults {
		std::string sink, source;
	};

	static void onServerInfo(pa_context*, const pa_server_info* info, void* out) {
		auto* d = static_cast<ServerDefaults*>(out);
		if (!info) return;
		d->sink = info->default_sink_name ? info->default_sink_name : "";
		d->source = info->default_source_name ? info->default_source_name : "";
	}

	// Without an answer in time, these answer from what the server last reported (in its order:
	// sinks, then sources, each by index), or not at all before its first report has come.
	std::vector<DeviceInfo> listDevices(Request& r) {
		std::vector<DeviceInfo> all;
		// One round trip for both: the server answers in order, sinks first.
		r.wait([&](pa_context* c) { return pa_context_get_sink_info_list(c, &Impl::collect<pa_sink_info>, &all); },
		       [&](pa_context* c) { return pa_context_get_source_info_list(c, &Impl::collect<pa_source_info>, &all); });
		if (!r.late || !answerFromReport(r)) return all;
		all.clear();
		for (const auto& entry : reported) all.push_back(entry.second);
		return all;
	}

	std::optional<DeviceInfo> findDevice(Request& r, Kind kind, const std::string& name) {
		std::vector<DeviceInfo> found;
		r.wait([&](pa_context* c) {
			return kind == Kind::Sink
			               ? pa_context_get_sink_info_by_name(c, name.c_str(), &Impl::collect<pa_sink_info>, &found)
			               : pa_context_get_source_info_by_name(c, name.c_str(), &Impl::collect<pa_source_info>,
			                                                    &found);
		});
		if (r.late && answerFromReport(r)) {
			for (const auto& entry : reported) {
				if (entry.second.kind == kind && entry.second.name == name) return entry.second;
			}
		}
		if (found.empty()) return std::nullopt;
		return found.front();
	}

	std::optional<ServerDefaults> serverDefaults(Request& r) {
		ServerDefaults d;
		if (r.wait([&](pa_context* c) { return pa_context_get_server_info(c, &Impl::onServerInfo, &d); })) return d;
		if (!r.late || !answerFromReport(r)) return std::nullopt;
		return ServerDefaults{defaultSink, defaultSource};
	}

	// Whether a late request can answer from the server's report; without one yet, it fails.
	bool answerFromReport(Request& r) {
		r.failed = r.failed || !reportedAll;
		return !r.failed;
	}

	// ---- ids

	AudioObjectID idFor(Kind kind, const std::string& name) {
		std::lock_guard<std::mutex> lock(idMutex);
		auto [it, added] = ids.emplace(std::make_pair(kind, name), nextId);
		if (added) names.emplace(nextId++, std::make_pair(kind, name));
		return it->second;
	}

	std::optional<std::pair<Kind, std::string>> deviceFor(AudioObjectID id) {
		std::lock_guard<std::mutex> lock(idMutex);
		auto it = names.find(id);
		if (it == names.end()) return std::nullopt;
		return it->second;
	}

	// ---- properties (loop lock held)

	OSStatus readSystem(Request& r, const AudioObjectPropertyAddress& a, std::vector<std::uint8_t>* value) {
		if (a.mScope != kAudioObjectPropertyScopeGlobal || a.mElement != kAudioObjectPropertyElementMaster) {
			return kAudioHardwareUnknownPropertyError;
		}
		if (a.mSelector == kAudioHardwarePropertyDevices) {
			std::vector<AudioObjectID> list;
			for (const auto& d : listDevices(r)) list.push_back(idFor(d.kind, d.name));
			if (value) {
				value->resize(list.size() * sizeof(AudioObjectID));
				if (!list.empty()) std::memcpy(value->data(), list.data(), value->size());
			}
			return kAudioHardwareNoError;
		}
		const bool input = a.mSelector == kAudioHardwarePropertyDefaultInputDevice;
		if (!input && a.mSelector != kAudioHardwarePropertyDefaultOutputDevice) {
			return kAudioHardwareUnknownPropertyError;
		}
		auto defaults = serverDefaults(r);
		if (!defaults) return kAudioHardwareUnspecifiedError;
		const std::string& name = input ? defaults->source : defaults->sink;
		if (name.empty()) return kAudioHardwareUnspecifiedError; // a server without devices
		if (value) *value = bytesOf(idFor(input ? Kind::Source : Kind::Sink, name));
		return kAudioHardwareNoError;
	}

	OSStatus writeSystem(Request& r, const AudioObjectPropertyAddress& a, const std::vector<std::uint8_t>& bytes) {
		const bool input = a.mSelector == kAudioHardwarePropertyDefaultInputDevice;
		if (a.mSelector == kAudioHardwarePropertyDevices) return kAudioHardwareIllegalOperationError;
		if ((!input && a.mSelector != kAudioHardwarePropertyDefaultOutputDevice) ||
		    a.mScope != kAudioObjectPropertyScopeGlobal || a.mElement != kAudioObjectPropertyElementMaster) {
			return kAudioHardwareUnknownPropertyError;
		}
		if (bytes.size() != sizeof(AudioObjectID)) return kAudioHardwareBadPropertySizeError;
		AudioObjectID id;
		std::memcpy(&id, bytes.data(), sizeof id);
		auto device = deviceFor(id);
		const Kind kind = input ? Kind::Source : Kind::Sink;
		if (!device || device->first != kind || !findDevice(r, kind, device->second))
			return kAudioHardwareBadDeviceError;
		int success = 0;
		const char* name = device->second.c_str();
		r.wait([&](pa_context* c) {
			return input ? pa_context_set_default_source(c, name, &Impl::onSuccess, &success)
			             : pa_context_set_default_sink(c, name, &Impl::onSuccess, &success);
		});
		return success ? kAudioHardwareNoError : kAudioHardwareUnspecifiedError;
	}

	OSStatus readDevice(const DeviceInfo& d, const AudioObjectPropertyAddress& a, std::vector<std::uint8_t>* value) {
		const AudioObjectPropertyScope own = directionScope(d.kind);
		const bool master = a.mElement == kAudioObjectPropertyElementMaster;
		switch (a.mSelector) {
			case kAudioDevicePropertyStreamConfiguration: {
				if (!isDirectionScope(a.mScope) || !master) break;
				const std::uint32_t buffers = a.mScope == own && d.channels > 0 ? 1 : 0;
				if (value) {
					value->assign(audioBufferListSize(buffers), 0);
					auto* list = reinterpret_cast<AudioBufferList*>(value->data());
					list->mNumberBuffers = buffers;
					if (buffers) list->mBuffers[0].mNumberChannels = d.channels;
				}
				return kAudioHardwareNoError;
			}
			case kAudioDevicePropertyDeviceName:
				if (!isAnyScope(a.mScope) || !master) break;
				if (value) value->assign(d.description.c_str(), d.description.c_str() + d.description.size() + 1);
				return kAudioHardwareNoError;
			case kAudioDevicePropertyVolumeScalar: {
				if (a.mScope != own || a.mElement > d.channels) break;
				const pa_volume_t v = master ? pa_cvolume_max(&d.volume) : d.volume.values[a.mElement - 1];
				if (value) *value = bytesOf(toScalar(v));
				return kAudioHardwareNoError;
			}
			case kAudioDevicePropertyPreferredChannelsForStereo: {
				if (a.mScope != own || d.channels == 0 ||
				    !(master || a.mElement == kAudioObjectPropertyElementWildcard))
					break;
				const std::uint32_t pair[2] = {1, d.channels >= 2 ? 2u : 1u};
				if (value)
					value->assign(reinterpret_cast<const std::uint8_t*>(pair),
					              reinterpret_cast<const std::uint8_t*>(pair) + sizeof pair);
				return kAudioHardwareNoError;
			}
			case kAudioDevicePropertyMute:
				if (!(a.mScope == own || a.mScope == kAudioObjectPropertyScopeGlobal) || !master) break;
				if (value) *value = bytesOf(std::uint32_t(d.mute ? 1 : 0));
				return kAudioHardwareNoError;
			case kAudioDevicePropertyNominalSampleRate:
				if (!isAnyScope(a.mScope) || !master) break;
				if (value) *value = bytesOf(double(d.rate));
				return kAudioHardwareNoError;
			case kAudioDevicePropertyDeviceIsAlive:
				if (a.mScope != kAudioObjectPropertyScopeGlobal || !master) break;
				if (value) *value = bytesOf(std::uint32_t(1));
				return kAudioHardwareNoError;
			case kAudioDevicePropertyMonitoredDevice:
				if (d.kind != Kind::Source || d.monitorOf.empty() || a.mScope != own || !master) break;
				if (value) *value = bytesOf(idFor(Kind::Sink, d.monitorOf));
				return kAudioHardwareNoError;
			default:
				break;
		}
		return kAudioHardwareUnknownPropertyError;
	}

	OSStatus writeDevice(Request& r, const DeviceInfo& d, const AudioObjectPropertyAddress& a,
	                     const std::vector<std::uint8_t>& bytes) {
		const OSStatus exists = readDevice(d, a, nullptr);
		if (exists != kAudioHardwareNoError) return exists;
		const bool sink = d.kind == Kind::Sink;
		int success = 0;
		switch (a.mSelector) {
			case kAudioDevicePropertyVolumeScalar: {
				float v;
				if (bytes.size() != sizeof v) return kAudioHardwareBadPropertySizeError;
				std::memcpy(&v, bytes.data(), sizeof v);
				if (std::isnan(v)) return kAudioDeviceUnsupportedFormatError;
				pa_cvolume cv = d.volume;
				if (a.mElement != kAudioObjectPropertyElementMaster) {
					cv.values[a.mElement - 1] = fromScalar(v);
				} else if (pa_cvolume_max(&cv) == PA_VOLUME_MUTED) {
					pa_cvolume_set(&cv, cv.channels, fromScalar(v));
				} else {
					pa_cvolume_scale(&cv, fromScalar(v)); // keeps the balance between channels
				}
				r.wait([&](pa_context* c) {
					return sink ? pa_context_set_sink_volume_by_index(c, d.index, &cv, &Impl::onSuccess, &success)
					            : pa_context_set_source_volume_by_index(c, d.index, &cv, &Impl::onSuccess, &success);
				});
				break;
			}
			case kAudioDevicePropertyMute: {
				std::uint32_t m;
				if (bytes.size() != sizeof m) return kAudioHardwareBadPropertySizeError;
				std::memcpy(&m, bytes.data(), sizeof m);
				r.wait([&](pa_context* c) {
					return sink ? pa_context_set_sink_mute_by_index(c, d.index, m != 0, &Impl::onSuccess, &success)
					            : pa_context_set_source_mute_by_index(c, d.index, m != 0, &Impl::onSuccess, &success);
				});
				break;
			}
			case kAudioDevicePropertyNominalSampleRate: {
				double rate;
				if (bytes.size() != sizeof rate) return kAudioHardwareBadPropertySizeError;
				std::memcpy(&rate, bytes.data(), sizeof rate);
				// PulseAudio picks device rates itself; only the rate a device already runs at is accepted.
				return std::fabs(rate - double(d.rate)) < 0.5 ? kAudioHardwareNoError
				                                              : kAudioDeviceUnsupportedFormatError;
			}
			default:
				return kAudioHardwareIllegalOperationError;
		}
		return success ? kAudioHardwareNoError : kAudioHardwareUnspecifiedError;
	}

	// Runs `body` as one request with the loop locked, or answers "not running": without a
	// connection, and for a write the server did not answer in time or was not answering already.
	template <typename Body>
	OSStatus request(bool writes, Body body) {
		if (!loop || pa_threaded_mainloop_in_thread(loop)) return kAudioHardwareNotRunningError;
		pa_threaded_mainloop_lock(loop);
		OSStatus status = kAudioHardwareNotRunningError;
		if (connected) {
			Request r(*this, context);
			status = body(r);
			if (r.failed || (writes && r.late)) status = kAudioHardwareNotRunningError;
		}
		pa_threaded_mainloop_unlock(loop);
		return status;
	}

	// The device behind an id as the server has it now (loop lock held).
	std::optional<DeviceInfo> liveDevice(Request& r, AudioObjectID object) {
		auto device = deviceFor(object);
		if (!device) return std::nullopt;
		return findDevice(r, device->first, device->second);
	}

	OSStatus read(AudioObjectID object, const AudioObjectPropertyAddress& a, std::vector<std::uint8_t>* value) {
		return request(false, [&](Request& r) {
			if (object == kAudioObjectSystemObject) return readSystem(r, a, value);
			auto info = liveDevice(r, object);
			return info ? readDevice(*info, a, value) : kAudioHardwareBadObjectError;
		});
	}

	OSStatus write(AudioObjectID object, const AudioObjectPropertyAddress& a, const std::vector<std::uint8_t>& bytes) {
		return request(true, [&](Request& r) {
			if (object == kAudioObjectSystemObject) return writeSystem(r, a, bytes);
			auto info = liveDevice(r, object);
			return info ? writeDevice(r, *info, a, bytes) : kAudioHardwareBadObjectError;
		});
	}

	// ---- change notifications (loop thread)

	void startWatching() {
		pa_context_set_subscribe_callback(context, &Impl::onEvent, this);
		const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
		                                         PA_SUBSCRIPTION_MASK_SERVER);
		unrefOp(pa_context_subscribe(context, mask, nullptr, nullptr));
		unrefOp(pa_context_get_sink_info_list(context, &Impl::onDeviceSeen<pa_sink_info, false>, this));
		unrefOp(pa_context_get_source_info_list(context, &Impl::onDeviceSeen<pa_source_info, false>, this));
		unrefOp(pa_context_get_server_info(context, &Impl::onServerSeen<false>, this));
	}

	static void unrefOp(pa_operation* op) {
		if (op) pa_operation_unref(op);
	}

	void post(AudioObjectID object, std::vector<AudioObjectPropertyAddress> changed) {
		if (changed.empty() || listeners->empty()) return;
		queue.push([registry = listeners, object, changed = std::move(changed)] { registry->notify(object, changed); });
	}

	static void onEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index, void* self) {
		auto* impl = static_cast<Impl*>(self);
		const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
		const auto type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
		if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
			unrefOp(pa_context_get_server_info(c, &Impl::onServerSeen<true>, impl));
			return;
		}
		const Kind kind = facility == PA_SUBSCRIPTION_EVENT_SINK ? Kind::Sink : Kind::Source;
		if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) return;
		if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
			auto gone = impl->reported.find({kind, index});
			if (gone == impl->reported.end()) return;
			const AudioObjectID id = impl->idFor(kind, gone->second.name);
			impl->reported.erase(gone);
			// The device first: a stream on it has been moved elsewhere by now.
			impl->post(id, {{kAudioDevicePropertyDeviceIsAlive, kAudioObjectPropertyScopeGlobal, 0}});
			impl->post(kAudioObjectSystemObject, {{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal, 0}});
			return;
		}
		if (kind == Kind::Sink) {
			unrefOp(pa_context_get_sink_info_by_index(c, index, &Impl::onDeviceSeen<pa_sink_info, true>, impl));
		} else {
			unrefOp(pa_context_get_source_info_by_index(c, index, &Impl::onDeviceSeen<pa_source_info, true>, impl));
		}
	}

	template <typename Info, bool notify>
	static void onDeviceSeen(pa_context*, const Info* info, int eol, void* self) {
		if (eol != 0 || !info) return;
		auto* impl = static_cast<Impl*>(self);
		const DeviceInfo d = toDeviceInfo(std::is_same<Info, pa_sink_info>::value ? Kind::Sink : Kind::Source, *info);
		auto [it, added] = impl->reported.try_emplace({d.kind, d.index});
		const DeviceInfo old = it->second;
		it->second = d;
		if (!notify) return;
		if (added) {
			impl->post(kAudioObjectSystemObject, {{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal, 0}});
			return;
		}
		const AudioObjectPropertyScope scope = directionScope(d.kind);
		std::vector<AudioObjectPropertyAddress> changed;
		if (!pa_cvolume_equal(&old.volume, &d.volume)) {
			changed.push_back({kAudioDevicePropertyVolumeScalar, scope, kAudioObjectPropertyElementMaster});
			for (std::uint32_t c = 0; c < d.volume.channels; ++c) {
				if (c >= old.volume.channels || old.volume.values[c] != d.volume.values[c]) {
					changed.push_back({kAudioDevicePropertyVolumeScalar, scope, c + 1});
				}
			}
		}
		if (old.mute != d.mute) changed.push_back({kAudioDevicePropertyMute, scope, kAudioObjectPropertyElementMaster});
		if (!changed.empty()) impl->post(impl->idFor(d.kind, d.name), std::move(changed));
	}

	template <bool notify>
	static void onServerSeen(pa_context*, const pa_server_info* info, void* self) {
		if (!info) return;
		auto* impl = static_cast<Impl*>(self);
		const std::string sink = info->default_sink_name ? info->default_sink_name : "";
		const std::string source = info->default_source_name ? info->default_source_name : "";
		std::vector<AudioObjectPropertyAddress> changed;
		if (sink != impl->defaultSink) {
			changed.push_back({kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal, 0});
		}
		if (source != impl->defaultSource) {
			changed.push_back({kAudioHardwarePropertyDefaultInputDevice, kAudioObjectPropertyScopeGlobal, 0});
		}
		impl->defaultSink = sink;
		impl->defaultSource = source;
		// The first one is asked for after the device lists, so it comes after them.
		impl->reportedAll = true;
		if (notify) impl->post(kAudioObjectSystemObject, std::move(changed));
	}
};

PulseAudioBackend::PulseAudioBackend(const std::string& server, const std::string& clientName)
    : impl_(std::make_unique<Impl>()) {
	impl_->server = server;
	impl_->clientName = clientName;
	impl_->open();
}

PulseAudioBackend::~PulseAudioBackend() { impl_->close(); }

bool PulseAudioBackend::isConnected() const { return impl_->connected; }

bool PulseAudioBackend::hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) {
	return impl_->read(object, address, nullptr) == kAudioHardwareNoError;
}

OSStatus PulseAudioBackend::getPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                std::uint32_t* outSize) {
	std::vector<std::uint8_t> value;
	const OSStatus status = impl_->read(object, address, &value);
	if (status == kAudioHardwareNoError) *outSize = std::uint32_t(value.size());
	return status;
}

OSStatus PulseAudioBackend::getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                            std::uint32_t* ioSize, void* data) {
	std::vector<std::uint8_t> value;
	const OSStatus status = impl_->read(object, address, &value);
	if (status != kAudioHardwareNoError) return status;
	const std::uint32_t n = std::min<std::uint32_t>(*ioSize, std::uint32_t(value.size()));
	if (n > 0) std::memcpy(data, value.data(), n);
	*ioSize = n;
	return kAudioHardwareNoError;
}

OSStatus PulseAudioBackend::setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                            std::uint32_t size, const void* data) {
	const auto* p = static_cast<const std::uint8_t*>(data);
	return impl_->write(object, address, std::vector<std::uint8_t>(p, p + size));
}

OSStatus PulseAudioBackend::addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                AudioObjectPropertyListener listener,
                                                AudioObjectListenerToken* outToken) {
	if (!impl_->connected) return kAudioHardwareNotRunningError;
	*outToken = impl_->listeners->add(object, address, std::move(listener));
	return kAudioHardwareNoError;
}

OSStatus PulseAudioBackend::removePropertyListener(AudioObjectListenerToken token) {
	return impl_->listeners->remove(token) ? kAudioHardwareNoError : kAudioHardwareIllegalOperationError;
}
