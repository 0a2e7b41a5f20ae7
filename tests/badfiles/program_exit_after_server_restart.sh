#!/usr/bin/env bash
# The program from outside, against a PulseAudio server of this test's own: the album track plays and
# live input's stream is open; the server is killed (SIGKILL), started again on the same runtime
# folder and script, and SIGTERM comes later. Every run must end with status 0 within 5 s of the
# SIGTERM, with the settings whole, and the live input must be back on the new server before that.
#
#   program_exit_after_server_restart.sh <program> <Resources folder> [runs]
#
# KILL_AT (seconds after the timeline's first event at 0:10, default 16: about 26 s into the song),
# RESTART_AFTER (default 6 to 7) and TERM_AFTER (default 10 to 13) set the moments; a range "a-b"
# picks one at random in it each run.
# EXIT_LIMIT (default 5) is the longest exit allowed, in seconds (sanitizer builds need more).
# One line per run: run, status, exit time, the kill's moment, how long after the restart live
# input was back. A program still there 20 s (or EXIT_LIMIT) after SIGTERM has its threads'
# stacks written to its log, then is killed; the logs of failed runs are kept in KEEP_LOGS (/tmp).
set -euo pipefail
app="$1"
resources="$2"
runs="${3:-1}"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
kill_at="${KILL_AT:-16}"
restart_after="${RESTART_AFTER:-6-7}"
term_after="${TERM_AFTER:-10-13}"
exit_limit="${EXIT_LIMIT:-5}"
wait_limit=$((exit_limit > 20 ? exit_limit : 20))

work="$(mktemp -d /tmp/kelvory-restart-XXXXXX)"
server_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && kill -9 "$server_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$work/app.log" ]] && tail -n 80 "$work/app.log"; exit 1; }

# A seconds value, or one picked at random (in tenths) within "a-b".
pick() {
  local lo="${1%-*}" hi="${1#*-}"
  awk -v lo="$lo" -v hi="$hi" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.1f", lo + rand() * (hi - lo) }'
}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

mkdir -p "$work/Kelvory/bin"
cp "$app" "$work/Kelvory/bin/kelvory"
source "$(dirname "${BASH_SOURCE[0]}")/../support/private-pulse.sh"
pulse_prepare

# Streams of the program on the server: source-outputs (capture) and sink-inputs (playback).
clients() { pactl list short "$1" 2>/dev/null | awk '$3 != "-"' | wc -l; }

export XDG_CONFIG_HOME="$work/config"
failures=0
printf '%-4s %-7s %-6s %-6s %-6s %s\n' run status exit_s kill_s back_s note
for run in $(seq 1 "$runs"); do
  rm -rf "$work/Kelvory/Resources" "$XDG_CONFIG_HOME"
  cp -r "$resources" "$work/Kelvory/Resources"
  rm -f "$work/Kelvory/Resources/app_settings.xml"
  mkdir -p "$XDG_CONFIG_HOME/kelvory"
  # The album track plays; live input's stream is open all the same (the loopback routing's capture).
  printf '[defaults]\nUD_B_KV_LaunchAtStartup=bool:false\nUD_B_KV_UseLiveAudioInput=bool:false\n' \
    >"$XDG_CONFIG_HOME/kelvory/user-defaults.conf"
  : >"$work/pulse.log"
  pulse_start

  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
      "$work/Kelvory/bin/kelvory" >"$work/app.log" 2>&1 &
  else
    "$work/Kelvory/bin/kelvory" >"$work/app.log" 2>&1 &
  fi
  app_pid=$!
  # The timeline's first event (the camera shot at 0:10) fires from a frame, so start-up has ended:
  # a line printed during start-up would let a busy machine's slow start eat the run's moments.
  for _ in $(seq 1 1800); do
    grep -q "Cam Shot" "$work/app.log" && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.1
  done
  grep -q "Cam Shot" "$work/app.log" || fail "the program did not start its frames"
  started="$(now)"
  kill_s="$(pick "$kill_at")"
  sleep "$kill_s"
  capture_before="$(clients source-outputs)"
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  sleep "$(pick "$restart_after")"
  pulse_start
  term_s="$(pick "$term_after")"
  restarted="$(now)"
  back_s="-"
  while awk -v a="$(since "$restarted")" -v b="$term_s" 'BEGIN { exit !(a < b) }'; do
    if [[ "$back_s" == "-" && "$(clients source-outputs)" -ge "$capture_before" ]]; then
      back_s="$(since "$restarted")"
    fi
    sleep 0.2
  done
  note=""
  [[ "$back_s" == "-" && "$capture_before" -gt 0 ]] && note="live input not back;"
  termed="$(now)"
  kill -TERM "$app_pid"
  status="hung"
  for _ in $(seq 1 $((wait_limit * 20))); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  exit_s="$(since "$termed")"
  if kill -0 "$app_pid" 2>/dev/null; then
    gdb "/proc/$app_pid/exe" -p "$app_pid" -batch -ex 'thread apply all bt' >"$work/stacks.$run" 2>&1 || true
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    note="$note hung: stacks in the log;"
    cat "$work/stacks.$run" >>"$work/app.log"
  else
    status=0
    wait "$app_pid" || status=$?
  fi
  app_pid=""
  xml="$work/Kelvory/Resources/app_settings.xml"
  # A list of elements without a root: whole when it parses inside one, with the exit's keys in it.
  if ! { echo "<r>"; cat "$xml" 2>/dev/null; echo "</r>"; } | xmllint --noout - 2>/dev/null ||
    ! grep -q 'name="bUseLiveAudio"' "$xml" ||
    ! grep -q "UD_B_KV_UseLiveAudioInput=bool:false" "$XDG_CONFIG_HOME/kelvory/user-defaults.conf"; then
    note="$note settings not whole;"
  fi
  awk -v t="$exit_s" -v limit="$exit_limit" 'BEGIN { exit !(t > limit) }' && note="$note slow exit;"
  [[ "$status" == 0 ]] || note="$note status $status;"
  printf '%-4s %-7s %-6s %-6s %-6s %s\n' "$run" "$status" "$exit_s" "$kill_s" "$back_s" "$note"
  if [[ -n "$note" ]]; then
    failures=$((failures + 1))
    cp "$work/app.log" "${KEEP_LOGS:-/tmp}/kelvory-restart-run$run.log" 2>/dev/null || true
  fi
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[[ $failures -eq 0 ]] || fail "$failures of $runs runs failed"
echo "all $runs runs ended with status 0 within $exit_limit s, settings whole, live input back after each restart"
