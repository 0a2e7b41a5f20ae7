#!/usr/bin/env bash
# The program from outside, against a PulseAudio server of this test's own and a copy of the bundle:
# with the user defaults saying "show the settings at launch" and "live input", the settings window
# appears, live input opens on the default input, choosing the loopback input makes the loopback
# sink the system output, unloading the loopback sink stops live input and its pass-through with one
# line and gives the system output back to the speakers, where it stays when the loopback sink
# returns, and SIGTERM restores the default sink, exits with 0 and writes the settings. Then, without
# a sound server, the program says so once and exits with 0.
set -euo pipefail
app="$1"
resources="$2"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"

work="$(mktemp -d /tmp/kelvory-native-XXXXXX)"
server_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$work/app.log" ]] && tail -n 60 "$work/app.log"; exit 1; }

# A bundle of our own: the program writes its settings next to its data.
mkdir -p "$work/Kelvory/bin"
cp "$app" "$work/Kelvory/bin/kelvory"
cp -r "$resources" "$work/Kelvory/Resources"
rm -f "$work/Kelvory/Resources/app_settings.xml"

# The private sound server: a microphone, the speakers and the loopback sink.
source "$(dirname "${BASH_SOURCE[0]}")/../support/private-pulse.sh"
pulse_prepare
pulse_start

# The user's choices: show the window at launch, start with live input.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/kelvory"
printf '[defaults]\nUD_B_KV_LaunchAtStartup=bool:true\nUD_B_KV_UseLiveAudioInput=bool:true\n' \
  >"$XDG_CONFIG_HOME/kelvory/user-defaults.conf"

start_app() {
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
      "$work/Kelvory/bin/kelvory" >"$work/app.log" 2>&1 &
  else
    "$work/Kelvory/bin/kelvory" >"$work/app.log" 2>&1 &
  fi
  app_pid=$!
}

# Waits, with a generous deadline, for a line in the program's log.
wait_for_line() {
  local deadline=$((SECONDS + 180))
  until grep -q -- "$1" "$work/app.log"; do
    ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

wait_exit() {
  for _ in $(seq 1 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "did not end on SIGTERM"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [[ $status -eq 0 ]] || fail "exit status $status"
}

start_app
settings=""
for _ in $(seq 1 300); do
  settings="$(xdotool search --onlyvisible --name '^Audio Settings$' 2>/dev/null | head -n1 || true)"
  [[ -n "$settings" ]] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
[[ -n "$settings" ]] || fail "no window named \"Audio Settings\""
# The scene list ends the start-up; every line before it is written by then.
wait_for_line "Audio Type Changed" || fail "no scene list was built"
grep -q "Menu :: input ID = " "$work/app.log" || fail "no \"Menu :: input ID\" line"
grep -q "ofApp :: onAudioInputDeviceSelected : trying to set it to Microphone" "$work/app.log" ||
  fail "live input did not open on the default input"
grep -q "BeatDetection :: setInputDevice : device" "$work/app.log" || fail "the live detector opened no input"
[[ "$(pactl get-default-sink)" == speakers ]] || fail "the default sink moved at start-up"

# Choose the loopback input: the input menu (Alt+I) and its last entry.
# Choosing the same entry again changes nothing, so a slow machine may simply be asked again.
loop=""
deadline=$((SECONDS + 180))
while [[ -z "$loop" ]] && ((SECONDS < deadline)); do
  for _ in $(seq 1 50); do xdotool windowfocus "$settings" 2>/dev/null && break; sleep 0.1; done
  xdotool key --clearmodifiers alt+i
  sleep 0.5 # the menu opening; if it was not open yet, this round changes nothing and is repeated
  xdotool key --clearmodifiers End
  for _ in $(seq 1 40); do
    [[ "$(pactl get-default-sink)" == soundflower ]] && { loop=1; break; }
    sleep 0.1
  done
done
[[ -n "$loop" ]] || fail "the loopback input did not make the loopback sink the system output"
grep -q "Menu :: input ID = .* with name Monitor of Soundflower (2ch)" "$work/app.log" ||
  fail "the loopback input was not chosen"

# The loopback sink unloaded under the routing: the server moves the capture to the microphone; the
# program stops its capture and pass-through instead of following it, and says so in one line.
clients() { pactl list short "$1" | awk '$3 != "-"' | wc -l; }
deadline=$((SECONDS + 60))
until [[ "$(clients source-outputs)" -eq 1 && "$(clients sink-inputs)" -eq 1 ]]; do
  ((SECONDS < deadline)) || fail "no capture and pass-through while routing through the loopback device"
  sleep 0.1
done
pactl unload-module "$(pactl list short modules | awk '/sink_name=soundflower/ {print $1}')"
gone="LoopbackRouter :: checkInputDevice : the input device Monitor of Soundflower (2ch) went away"
wait_for_line "$gone" || fail "no line says the loopback input went away"
deadline=$((SECONDS + 60))
until [[ "$(clients source-outputs)" -eq 0 && "$(clients sink-inputs)" -eq 0 ]]; do
  ((SECONDS < deadline)) || fail "the program still captures or plays after its input went away"
  sleep 0.1
done
# Back again: the server would make it the system output again, for it was the default last set,
# and every player on the default output would go unheard. The program has made the last real
# output the default instead; a tone on the default output reaches the speakers.
pactl load-module module-null-sink sink_name=soundflower 'sink_properties=device.description="Soundflower\ (2ch)"' >/dev/null
deadline=$((SECONDS + 60))
until [[ "$(pactl get-default-sink)" == speakers ]]; do
  ((SECONDS < deadline)) || fail "the returning loopback sink is the system output: $(pactl get-default-sink)"
  sleep 0.1
done
tone="$(pactl load-module module-sine frequency=440)"
# A second of it; parec ends on the closed pipe.
rms="$({ timeout 60 parec -d speakers.monitor --raw --format=s16le --channels=1 --rate=44100 --latency-msec=20 \
  2>/dev/null || true; } | head -c 88200 | od -An -v -t d2 |
  awk '{ for (i = 1; i <= NF; i++) { s += $i * $i; n++ } } END { printf "%.3f", n ? sqrt(s / n) / 32768 : 0 }')"
echo "speakers.monitor after the loopback sink returned: RMS $rms"
awk -v rms="$rms" 'BEGIN { exit !(rms > 0.01) }' || fail "the speakers do not hear the default output (RMS $rms)"
pactl unload-module "$tone"
# The system output on it again: the exit below must still restore the real output.
pactl set-default-sink soundflower

kill -TERM "$app_pid"
wait_exit
[[ "$(pactl get-default-sink)" == speakers ]] || fail "SIGTERM left the default sink at $(pactl get-default-sink)"
grep -q "Kelvory :: exit() " "$work/app.log" || fail "exit() did not run"
[[ "$(grep -c "$gone" "$work/app.log")" -eq 1 ]] || fail "the vanished input was reported more than once"
xml="$work/Kelvory/Resources/app_settings.xml"
grep -q 'name="bUseLiveAudio" value="1"' "$xml" || fail "bUseLiveAudio not written"
grep -q 'name="bLaunchAtStartup" value="1"' "$xml" || fail "bLaunchAtStartup not written"
grep -q "UD_B_KV_UseLiveAudioInput=bool:true" "$XDG_CONFIG_HOME/kelvory/user-defaults.conf" ||
  fail "the user defaults were not written"

# No sound server at all.
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
export PULSE_SERVER="unix:$work/none/native"
start_app
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name '^Audio Settings$' >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended without a sound server"
  sleep 0.1
done
# Counted once the whole start-up is in the log, and again after the exit.
wait_for_line "Audio Type Changed" || fail "the program did not start without a sound server"
kill -TERM "$app_pid"
wait_exit
lines="$(grep -c "sound server" "$work/app.log" || true)"
[[ "$lines" -eq 1 ]] || fail "expected one line about the missing sound server, got $lines"
# The audio libraries' own complaints stay off the terminal.
if grep -q "^ALSA lib\|RtApi" "$work/app.log"; then fail "the audio libraries printed their own lines"; fi
echo "settings window, loopback routing, restore on SIGTERM and the run without a server all hold"
