#!/usr/bin/env bash
# Starts the real program on absurd values in every field of its four panel files and ends it with
# SIGTERM once its scenes have run: each run must end with status 0 and the exit line, without an
# abort, with no more resident memory than an unbroken start (plus a margin), and with the panel
# files as they were (app_settings.xml is rewritten at exit, holding what it held, as read).
#
# Texts that every reader converts alike run together: "0", "nan", "inf" and "abc" all read as 0,
# so they share the runs, spread over the fields in turn; -1e9, -5 and 1e9 run one by one. Runs,
# per such group: "scene" (settings.xml, the four panel places of app_settings.xml, and its other
# fields when they read as 0) and "detectors" (fftSettings.xml and mp3Settings.xml); one "flags"
# run carries the values that read as non-zero flags in the other app_settings.xml fields. A run
# breaks only fields whose faults it cannot hide: broken detector settings stop the beats that
# bring the dogs the scene fields act on, and a hidden or minimised panel is not drawn, so the
# first two runs show every panel. Each run lasts until a marker 8 s into the track (the copy's
# timeline holds only that event) and, in the runs that need dogs, until the track's low beats have
# reached the dog scene (ABSURD_NEED_DOGS=0 drops that wait where frames can be too slow to hear a
# beat at all: sanitizer builds).
#
# Usage: program_on_absurd_panel_values.sh <kelvory> [value...]   (default: every value below)
set -euo pipefail
app="$1"
shift
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
values=("-1e9" "-5" "0" "1e9" "nan" "inf" "abc")
(($# > 0)) && values=("$@")
# Resident memory may exceed the unbroken start's by this much: dogs arrive on beats, so two runs
# never hold quite the same scene.
margin_percent=25
# llvmpipe rasterises in the program's thread: with raster threads a busy machine makes the driver
# queue up to 64 scenes, each holding its binned data, so a run's peak followed the load rather than
# the settings (see program_gives_back_memory.sh).
export LP_NUM_THREADS=0

bundle="$(cd "$(dirname "$app")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/Kelvory/Resources"
panel_files=(settings.xml fftSettings.xml mp3Settings.xml)

fresh_copy() {
  rm -rf "$work/Kelvory" "$work/config"
  mkdir -p "$work/Kelvory/bin" "$data" "$work/config/kelvory"
  cp "$app" "$work/Kelvory/bin/"
  for f in "$bundle/Resources/"*; do
    case "$f" in
      */events.xml) printf '<event type="cameraShot" min="0" sec="8"><value>1</value></event>\n' >"$data/events.xml" ;;
      *.xml) cp "$f" "$data/" ;;
      *) ln -s "$f" "$data/$(basename "$f")" ;;
    esac
  done
}

# every_value <file> <text>...: the val_0 elements of a panel file hold the texts in turn.
every_value() {
  local file="$1"
  shift
  awk -v texts="$*" 'BEGIN { n = split(texts, t, " ") }
    { while (match($0, /<val_0>[^<]*<\/val_0>/)) {
        printf "%s<val_0>%s</val_0>", substr($0, 1, RSTART - 1), t[i++ % n + 1]; $0 = substr($0, RSTART + RLENGTH) }
      print }' "$data/$file" >"$data/$file.new"
  mv "$data/$file.new" "$data/$file"
}
# setting <name> <value>: one entry of app_settings.xml.
setting() { sed -i -e "s|<setting name=\"$1\" value=\"[^\"]*\"|<setting name=\"$1\" value=\"$2\"|" "$data/app_settings.xml"; }
# settings <text list> <name>...: the entries hold the texts in turn.
settings() {
  local -a texts=($1)
  shift
  local i=0
  for name in "$@"; do setting "$name" "${texts[i++ % ${#texts[@]}]}"; done
}
places=(AppPanelX AppPanelY FFTPanelX FFTPanelY)
panel_flags=(bAppPanelMin bAppPanelHidden bFFTPanelMin bFFTPanelHidden)
flags=("${panel_flags[@]}" bLaunchAtStartup bUseLiveAudio) # the last two are written, never read

# What the program reads from a setting's text: the stream conversions, as ofToFloat and ofToInt do.
as_float() { python3 -c 'import re,sys; m=re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", sys.argv[1]); print("%.20f" % (float(m.group(0)) if m else 0.0))' "$1"; }
as_flag() { python3 -c 'import re,sys; m=re.match(r"\s*[-+]?\d+", sys.argv[1]); print(1 if m and int(m.group(0)) != 0 else 0)' "$1"; }

# run <what> [dogs]: starts the program, waits for the marker (and with "dogs" for a low beat in
# the dog scene before it), sends SIGTERM and checks how it ended. Sets $peak to its peak resident
# kB.
run() {
  local what="$1" dogs="${2:-}" log="$work/log"
  for f in "${panel_files[@]}"; do cp "$data/$f" "$work/$f.before"; done
  local env=(XDG_CONFIG_HOME="$work/config")
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    env+=(LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  fi
  : >"$log" # before the start: the program's own redirection comes later than the first look
  env "${env[@]}" "$work/Kelvory/bin/$(basename "$app")" >>"$log" 2>&1 &
  local pid=$! deadline=$((SECONDS + ${ABSURD_RUN_DEADLINE:-300}))
  peak=0
  local beats=1
  [[ -n "$dogs" && "${ABSURD_NEED_DOGS:-1}" != 0 ]] && beats=0
  # On a busy machine frames are few and the first beats may be missed: wait for one, not for a time.
  until grep -q -- "Cam Shot: 1 |" "$log" && { ((beats)) || grep -q "DogScene :: beatEvent" "$log"; }; do
    if ! kill -0 "$pid" 2>/dev/null || ((SECONDS >= deadline)); then
      echo "$what: the marker or a low beat in the dog scene never came"; kill -9 "$pid" 2>/dev/null || true
      cat "$log"; return 1
    fi
    sleep 0.1
  done
  peak="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  if ((status != 0)); then echo "$what: exit status $status"; cat "$log"; return 1; fi
  if ! grep -q "Kelvory :: exit() \*\{33\} " "$log"; then echo "$what: exit() did not run"; cat "$log"; return 1; fi
  if grep -q -i -e "abort" -e "terminate called" -e "runtime error" -e "Sanitizer" "$log"; then
    echo "$what: it reported a fault"; cat "$log"; return 1
  fi
  for f in "${panel_files[@]}"; do
    cmp -s "$data/$f" "$work/$f.before" || { echo "$what: $f was changed"; diff "$work/$f.before" "$data/$f" | head; return 1; }
  done
  [[ -z "$(find "$data" -name '*.unreadable*')" ]] || { echo "$what: a file was set aside"; return 1; }
}

# expect_setting <name> <text>: the app_settings.xml that the exit wrote holds the entry with that text.
expect_setting() {
  grep -q "<setting name=\"$1\" value=\"$2\"" "$data/app_settings.xml" ||
    { echo "app_settings.xml: expected $1 = $2"; cat "$data/app_settings.xml"; exit 1; }
}

fresh_copy
run unbroken dogs
unbroken=$peak
limit=$((unbroken * (100 + margin_percent) / 100))
echo "an unbroken start peaks at $((unbroken / 1024)) MiB; each run may reach $((limit / 1024)) MiB"

most=0
check_peak() {
  ((peak <= limit)) || { echo "$1: $((peak / 1024)) MiB resident, more than $((limit / 1024)) MiB"; exit 1; }
  ((peak > most)) && most=$peak
  return 0
}

# The groups of texts that run together, and the texts that read as non-zero flags.
groups=()
zeros=()
nonzero=()
for v in "${values[@]}"; do
  if [[ "$(as_float "$v")" == "$(as_float 0)" && "$(as_flag "$v")" == 0 ]]; then zeros+=("$v"); else groups+=("$v"); fi
  [[ "$(as_flag "$v")" == 1 ]] && nonzero+=("$v")
done
((${#zeros[@]} > 0)) && groups+=("${zeros[*]}")

for group in "${groups[@]}"; do
  read -r -a texts <<<"$group"
  fresh_copy
  every_value settings.xml "${texts[@]}"
  settings "$group" "${places[@]}"
  if [[ "$(as_flag "${texts[0]}")" == 1 ]]; then
    for f in "${panel_flags[@]}"; do setting "$f" 0; done
  else
    settings "$group" "${flags[@]}" # they read as 0: every panel shows
  fi
  run "scene, $group" dogs
  check_peak "scene, $group"
  i=0
  for p in "${places[@]}"; do expect_setting "$p" "$(as_float "${texts[i++ % ${#texts[@]}]}")"; done
  [[ "$(as_flag "${texts[0]}")" == 1 ]] || for f in "${panel_flags[@]}"; do expect_setting "$f" 0; done

  fresh_copy
  every_value fftSettings.xml "${texts[@]}"
  every_value mp3Settings.xml "${texts[@]:1}" "${texts[0]}" # the other way round
  for f in "${panel_flags[@]}"; do setting "$f" 0; done
  run "detectors, $group"
  check_peak "detectors, $group"
  echo "$group: status 0, panel files unchanged"
done

if ((${#nonzero[@]} > 0)); then
  fresh_copy
  settings "${nonzero[*]}" "${flags[@]}"
  run "flags, ${nonzero[*]}" dogs
  check_peak "flags, ${nonzero[*]}"
  for f in "${panel_flags[@]}"; do expect_setting "$f" 1; done
  echo "${nonzero[*]} as flags: status 0"
fi
echo "absurd panel values: every run ended cleanly, at most $((most / 1024)) MiB resident"
