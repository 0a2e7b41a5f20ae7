#include "PulseAudioBackend.h"

#include "PropertyListenerRegistry.h"
#include "SerialQueue.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;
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

struct Snapshot {
	std::string name;
	pa_cvolume volume{};
	bool mute = false;
};

} // namespace

struct PulseAudioBackend::Impl {
	std::string server, clientName;
	// Shared by every request, exclusive while a lost connection is replaced: no request uses a
	// loop or context being freed.
	std::shared_mutex connection;
	std::chrono::steady_clock::time_point nextReconnect{};
	pa_threaded_mainloop* loop = nullptr;
	pa_context* context = nullptr;
	std::atomic<bool> connected{false};
	bool timedOut = false; // guarded by the loop lock

	std::mutex idMutex; // taken after the loop lock, never before
	std::map<std::pair<Kind, std::string>, AudioObjectID> ids;
	std::map<AudioObjectID, std::pair<Kind, std::string>> names;
	AudioObjectID nextId = kFirstDeviceId;

	// Shared with queued notifications: a listener may drop the last reference to this back end.
	std::shared_ptr<PropertyListenerRegistry> listeners = std::make_shared<PropertyListenerRegistry>();
	SerialQueue queue{"pulse-listeners"};

	// Mainloop thread only: the last values seen, to tell real changes from other events.
	std::map<std::pair<Kind, std::uint32_t>, Snapshot> snapshots;
	std::string defaultSink, defaultSource;

	// ---- connection

	// quiet: a retry after the server was lost, which says only when it succeeds.
	void connect(bool quiet = false) {
		const auto reportNoServer = [&](const char* why) {
			if (!quiet) {
				std::printf("PulseAudioBackend :: connect : no sound server (%s), audio devices are unavailable\n",
				            why);
				std::fflush(stdout);
			}
		};
		loop = pa_threaded_mainloop_new();
		if (!loop) return reportNoServer("no main loop");
		context = pa_context_new(pa_threaded_mainloop_get_api(loop), clientName.c_str());
		if (!context) return reportNoServer("no context");
		pa_context_set_state_callback(context, &Impl::onContextState, this);
		if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
		    0) {
			return reportNoServer(pa_strerror(pa_context_errno(context)));
		}
		if (pa_threaded_mainloop_start(loop) < 0) return reportNoServer("main loop did not start");

		pa_threaded_mainloop_lock(loop);
		pa_time_event* timer =
		        pa_context_rttime_new(context, pa_rtclock_now() + kConnectTimeout, &Impl::onConnectTimeout, this);
		pa_context_state_t state;
		while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && !timedOut) {
			pa_threaded_mainloop_wait(loop);
		}
		if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
		if (state == PA_CONTEXT_READY) {
			connected = true;
			startWatching();
		}
		const char* why = timedOut ? "timed out" : pa_strerror(pa_context_errno(context));
		pa_threaded_mainloop_unlock(loop);
		if (!connected) reportNoServer(why);
	}

	void disconnect() {
		queue.stop();
		closeConnection();
	}

	// After the server went away: once a second at most, a new connection to whatever server
	// answers now (the device ids stay, as they follow the device names).
	void reconnect() {
		std::unique_lock<std::shared_mutex> exclusive(connection, std::try_to_lock);
		if (!exclusive.owns_lock() || connected) return; // another thread is at it, or it is back
		if (loop && pa_threaded_mainloop_in_thread(loop)) return;
		const auto now = std::chrono::steady_clock::now();
		if (now < nextReconnect) return;
		nextReconnect = now + std::chrono::seconds(1);
		closeConnection();
		snapshots.clear(); // the loop thread that used them has ended
		defaultSink.clear();
		defaultSource.clear();
		timedOut = false;
		connect(true);
		if (connected) {
			std::printf("PulseAudioBackend :: connection : the sound server answers again\n");
			std::fflush(stdout);
		}
	}

	void closeConnection() {
		if (!loop) return;
		pa_threaded_mainloop_lock(loop);
		connected = false;
		if (context) {
			pa_context_set_state_callback(context, nullptr, nullptr);
			pa_context_set_subscribe_callback(context, nullptr, nullptr);
			pa_context_disconnect(context);
		}
		pa_threaded_mainloop_unlock(loop);
		pa_threaded_mainloop_stop(loop);
		if (context) pa_context_unref(context);
		pa_threaded_mainloop_free(loop);
		context = nullptr;
		loop = nullptr;
	}

	static void onContextState(pa_context* c, void* self) {
		auto* impl = static_cast<Impl*>(self);
		const pa_context_state_t state = pa_context_get_state(c);
		if (impl->connected && !PA_CONTEXT_IS_GOOD(state)) {
			impl->connected = false;
			std::printf("PulseAudioBackend :: connection : lost the sound server\n");
			std::fflush(stdout);
		}
		pa_threaded_mainloop_signal(impl->loop, 0);
	}

	static void onConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
		auto* impl = static_cast<Impl*>(self);
		impl->timedOut = true;
		pa_threaded_mainloop_signal(impl->loop, 0);
	}

	// ---- blocking requests (loop lock held by the caller; never on the mainloop thread)

	static void onOperationState(pa_operation*, void* loop) {
		pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
	}

	bool wait(pa_operation* op) {
		if (!op) return false;
		pa_operation_set_state_callback(op, &Impl::onOperationState, loop);
		while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
			if (pa_context_get_state(context) != PA_CONTEXT_READY) {
				pa_operation_cancel(op);
				break;
			}
			pa_threaded_mainloop_wait(loop);
		}
		const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
		pa_operation_set_state_callback(op, nullptr, nullptr);
		pa_operation_unref(op);
		return done;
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

	std::vector<DeviceInfo> listDevices() {
		std::vector<DeviceInfo> all;
		wait(pa_context_get_sink_info_list(context, &Impl::collect<pa_sink_info>, &all));
		wait(pa_context_get_source_info_list(context, &Impl::collect<pa_source_info>, &all));
		return all;
	}

	std::optional<DeviceInfo> findDevice(Kind kind, const std::string& name) {
		std::vector<DeviceInfo> found;
		if (kind == Kind::Sink) {
			wait(pa_context_get_sink_info_by_name(context, name.c_str(), &Impl::collect<pa_sink_info>, &found));
		} else {
			wait(pa_context_get_source_info_by_name(context, name.c_str(), &Impl::collect<pa_source_info>, &found));
		}
		if (found.empty()) return std::nullopt;
		return found.front();
	}

	std::optional<ServerDefaults> serverDefaults() {
		ServerDefaults d;
		if (!wait(pa_context_get_server_info(context, &Impl::onServerInfo, &d))) return std::nullopt;
		return d;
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

	OSStatus readSystem(const AudioObjectPropertyAddress& a, std::vector<std::uint8_t>* value) {
		if (a.mScope != kAudioObjectPropertyScopeGlobal || a.mElement != kAudioObjectPropertyElementMaster) {
			return kAudioHardwareUnknownPropertyError;
		}
		if (a.mSelector == kAudioHardwarePropertyDevices) {
			std::vector<AudioObjectID> list;
			for (const auto& d : listDevices()) list.push_back(idFor(d.kind, d.name));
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
		auto defaults = serverDefaults();
		if (!defaults) return kAudioHardwareUnspecifiedError;
		const std::string& name = input ? defaults->source : defaults->sink;
		if (name.empty()) return kAudioHardwareUnspecifiedError; // a server without devices
		if (value) *value = bytesOf(idFor(input ? Kind::Source : Kind::Sink, name));
		return kAudioHardwareNoError;
	}

	OSStatus writeSystem(const AudioObjectPropertyAddress& a, const std::vector<std::uint8_t>& bytes) {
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
		if (!device || device->first != kind || !findDevice(kind, device->second)) return kAudioHardwareBadDeviceError;
		int success = 0;
		const char* name = device->second.c_str();
		wait(input ? pa_context_set_default_source(context, name, &Impl::onSuccess, &success)
		           : pa_context_set_default_sink(context, name, &Impl::onSuccess, &success));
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

	OSStatus writeDevice(const DeviceInfo& d, const AudioObjectPropertyAddress& a,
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
				wait(sink ? pa_context_set_sink_volume_by_index(context, d.index, &cv, &Impl::onSuccess, &success)
				          : pa_context_set_source_volume_by_index(context, d.index, &cv, &Impl::onSuccess, &success));
				break;
			}
			case kAudioDevicePropertyMute: {
				std::uint32_t m;
				if (bytes.size() != sizeof m) return kAudioHardwareBadPropertySizeError;
				std::memcpy(&m, bytes.data(), sizeof m);
				wait(sink ? pa_context_set_sink_mute_by_index(context, d.index, m != 0, &Impl::onSuccess, &success)
				          : pa_context_set_source_mute_by_index(context, d.index, m != 0, &Impl::onSuccess, &success));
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

	// Runs `body` with the loop locked, or answers "not running".
	template <typename Body>
	OSStatus locked(Body body) {
		if (!connected) reconnect();
		std::shared_lock<std::shared_mutex> shared(connection);
		if (!connected || pa_threaded_mainloop_in_thread(loop)) return kAudioHardwareNotRunningError;
		pa_threaded_mainloop_lock(loop);
		const OSStatus status = connected ? body() : kAudioHardwareNotRunningError;
		pa_threaded_mainloop_unlock(loop);
		return status;
	}

	// The device behind an id as the server has it now (loop lock held).
	std::optional<DeviceInfo> liveDevice(AudioObjectID object) {
		auto device = deviceFor(object);
		if (!device) return std::nullopt;
		return findDevice(device->first, device->second);
	}

	OSStatus read(AudioObjectID object, const AudioObjectPropertyAddress& a, std::vector<std::uint8_t>* value) {
		return locked([&] {
			if (object == kAudioObjectSystemObject) return readSystem(a, value);
			auto info = liveDevice(object);
			return info ? readDevice(*info, a, value) : kAudioHardwareBadObjectError;
		});
	}

	OSStatus write(AudioObjectID object, const AudioObjectPropertyAddress& a, const std::vector<std::uint8_t>& bytes) {
		return locked([&] {
			if (object == kAudioObjectSystemObject) return writeSystem(a, bytes);
			auto info = liveDevice(object);
			return info ? writeDevice(*info, a, bytes) : kAudioHardwareBadObjectError;
		});
	}

	// ---- change notifications (mainloop thread)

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
			auto gone = impl->snapshots.find({kind, index});
			if (gone == impl->snapshots.end()) return;
			const AudioObjectID id = impl->idFor(kind, gone->second.name);
			impl->snapshots.erase(gone);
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
		auto [it, added] = impl->snapshots.try_emplace({d.kind, d.index});
		Snapshot old = it->second;
		it->second = Snapshot{d.name, d.volume, d.mute};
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
		if (notify) impl->post(kAudioObjectSystemObject, std::move(changed));
	}
};

PulseAudioBackend::PulseAudioBackend(const std::string& server, const std::string& clientName)
    : impl_(std::make_unique<Impl>()) {
	impl_->server = server;
	impl_->clientName = clientName;
	impl_->connect();
}

PulseAudioBackend::~PulseAudioBackend() { impl_->disconnect(); }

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
