# Sourced by program-level scripts: a PulseAudio server of the script's own in "$work/pulse", with a
# microphone, the speakers and the loopback sink. Needs `work` and `fail` from the caller; sets
# `runtime`, `server_pid` and PULSE_SERVER. pulse_start may be called again after the server died:
# the new one takes the same folder and script.

pulse_prepare() {
  runtime="$work/pulse/runtime"
  mkdir -p "$runtime" && chmod 700 "$runtime"
  cat >"$work/pulse/kelvory.pa" <<PA
load-module module-native-protocol-unix socket=$runtime/native auth-anonymous=1
load-module module-null-source source_name=mic description=Microphone
load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers
load-module module-null-sink sink_name=soundflower sink_properties=device.description="Soundflower\ (2ch)"
set-default-sink speakers
set-default-source mic
PA
  export PULSE_SERVER="unix:$runtime/native"
}

pulse_start() {
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u PULSE_SERVER HOME="$work/pulse" XDG_RUNTIME_DIR="$runtime" \
    PULSE_RUNTIME_PATH="$runtime" PULSE_STATE_PATH="$work/pulse/state" XDG_CONFIG_HOME="$work/pulse/config" \
    setpriv --pdeathsig TERM pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --log-target=stderr -F "$work/pulse/kelvory.pa" >>"$work/pulse.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 200); do pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
  cat "$work/pulse.log"
  fail "the sound server did not start"
}

# The server stops answering (SIGSTOP, as a hung server would) and goes on again.
pulse_hold() { kill -STOP "$server_pid"; }
pulse_go() { kill -CONT "$server_pid"; }

# Ends the server, held or not.
pulse_stop() {
  [[ -n "${server_pid:-}" ]] || return 0
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
