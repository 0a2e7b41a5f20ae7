#!/usr/bin/env bash
# The program from outside with the loopback monitor ("Monitor of Soundflower (2ch)") as live input,
# on a PulseAudio server of this test's own. A close that is merely slow is not a given-up one: no
# "given up" line at any start-up or switch.
#
#   program_loopback_input.sh <program> <Resources folder> [start-ups] [switches]
#
# First <start-ups> start-ups (default 10) with the monitor the default input and live input chosen:
# each opens live input on the monitor, prints no "given up" line, and SIGTERM ends it with status
# 0 within EXIT_LIMIT (default 60: a hang, not a figure, is looked for). Then one run with the settings window shown switches live input
# <switches> times (default 20) between the monitor and the microphone through the window's input
# menu, as a user would (Alt+I, then End or Home), and again no "given up" line comes.
#
# The longest frame at a switch is measured from outside: the longest span, from the key press to
# 2 s after the switch's line, in which neither the main thread nor the rasteriser's threads ran or
# waited to run (no frame under way), with the system call the main thread sat in most then, and the
# same before the first switch for comparison. Figures:
# one line per start-up and per switch; the logs of failed runs are kept in KEEP_LOGS (/tmp).
set -euo pipefail
app="$1"
resources="$2"
starts="${3:-10}"
switch_count="${4:-20}"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
exit_limit="${EXIT_LIMIT:-60}"

source "$(dirname "${BASH_SOURCE[0]}")/program_common.sh"

bundle_prepare "$app" "$resources"
pulse_prepare
given_up="it is given up"
monitor="Monitor of Soundflower (2ch)"
chosen="Menu :: input ID = .* with name "

# Live input chosen; LAUNCH "true" shows the settings window at start-up.
start_live() {
  bundle_reset "$resources"
  user_defaults true
  [[ "$1" == true ]] && sed -i 's/LaunchAtStartup=bool:false/LaunchAtStartup=bool:true/' \
    "$XDG_CONFIG_HOME/kelvory/user-defaults.conf"
  : >"$work/pulse.log"
  pulse_start
  [[ -n "${2:-}" ]] && pactl set-default-source "$2"
  app_start
  wait_for_line "fbo dims" "$start_limit" || fail "the program did not start"
  frames_change "$start_limit" || fail "the program makes no frames"
}

printf '%-6s %-6s %-7s %-6s %s\n' start input exit_s status note
for run in $(seq 1 "$starts"); do
  start_live false soundflower.monitor
  input="mic"
  grep -q "$chosen$monitor" "$work/app.log" && input="loop"
  term_and_wait "$exit_limit"
  given="$(grep -c -- "$given_up" "$work/app.log" || true)"
  note=""
  [[ "$input" == loop ]] || note="$note live input did not open on the monitor;"
  ((given == 0)) || note="$note $given \"given up\" lines;"
  [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
  greater "$exit_s" "$exit_limit" && note="$note slow exit;"
  printf '%-6s %-6s %-7s %-6s %s\n' "$run" "$input" "$exit_s" "$exit_status" "$note"
  [[ -z "$note" ]] || keep_failed "loopback-start$run"
  pulse_stop
done

# Switches: the settings window's input menu. The key goes to the window once it has the focus; a
# key sent before the menu took it changes nothing and is sent again.
if ((switch_count > 0)); then
  start_live true
  settings=""
  deadline=$((SECONDS + 120))
  until settings="$(xdotool search --onlyvisible --name '^Audio Settings$' 2>/dev/null | head -n1)" && [[ -n "$settings" ]]; do
    ((SECONDS < deadline)) || fail "no window named \"Audio Settings\""
    sleep 0.2
  done
  frame_watch
  sleep 3
  base_s="$(longest_stall 0 "$(now)")"
  printf '%-6s %-30s %-8s %-14s %s\n' switch to line_s stall_s/call note
  longest=0
  for i in $(seq 1 "$switch_count"); do
    if ((i % 2)); then key=End want="$monitor"; else key=Home want="Microphone"; fi
    lines="$(grep -c -- "$chosen" "$work/app.log" || true)"
    pressed="$(now)"
    deadline=$((SECONDS + 60))
    while [[ "$(grep -c -- "$chosen" "$work/app.log" || true)" -le "$lines" ]]; do
      ((SECONDS < deadline)) || fail "switch $i: the input menu did not choose $want"
      xdotool windowfocus "$settings" 2>/dev/null || true
      xdotool key --clearmodifiers alt+i
      sleep 0.5
      xdotool key --clearmodifiers "$key"
      for _ in $(seq 1 20); do
        [[ "$(grep -c -- "$chosen" "$work/app.log" || true)" -gt "$lines" ]] && break
        sleep 0.1
      done
    done
    got="$(grep -- "$chosen" "$work/app.log" | tail -n1 | sed 's/.* with name //')"
    switched="$(grep -- "$chosen" "$work/app.log" | tail -n1 | awk '{ print $1 }')"
    line_s="$(awk -v a="$pressed" -v b="$switched" 'BEGIN { printf "%.2f", b - a }')"
    sleep 2
    stall="$(longest_stall "$pressed" "$(now)" named)"
    stall_s="${stall%%/*}"
    greater "$stall_s" "$longest" && longest="$stall_s"
    note=""
    [[ "$got" == "$want" ]] || note="$note chose $got;"
    printf '%-6s %-30s %-8s %-14s %s\n' "$i" "$got" "$line_s" "$stall" "$note"
    [[ -z "$note" ]] || fail "switch $i did not choose $want"
  done
  term_and_wait "$exit_limit"
  kill "$watch_pid" 2>/dev/null || true
  watch_pid=""
  given="$(grep -c -- "$given_up" "$work/app.log" || true)"
  note=""
  ((given == 0)) || note="$note $given \"given up\" lines;"
  [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
  greater "$exit_s" "$exit_limit" && note="$note slow exit;"
  echo "switches: $switch_count, longest stall at a switch $longest s (before them $base_s s), \"given up\" lines $given, exit $exit_s s status $exit_status $note"
  [[ -z "$note" ]] || keep_failed loopback-switches
fi
[[ $failures -eq 0 ]] || fail "$failures of the runs failed"
echo "$starts start-ups and $switch_count switches on the loopback monitor, no \"given up\" line"
