#!/usr/bin/env bash
# The program from outside, live input on the microphone of a PulseAudio server of this test's own,
# while the server suspends the microphone (`pactl suspend-source mic 1`, as a switch to another
# user's login does) for SUSPEND seconds (default 120). A suspended device is not a lost server:
# no "stopped answering" line, at most THREAD_LIMIT (default 4) threads more than before at any
# moment of it, and live input reads again within RESUME_LIMIT (default 2) s of the resume. Then
# SIGTERM ends it with status 0 within EXIT_LIMIT (default 60: a hang, not a figure, is looked for).
#
#   program_input_suspend.sh <program> <Resources folder> [runs]
#
# Live input is seen reading from outside: the thread that reads the capture waits for each block,
# so its voluntary context switches grow while the microphone delivers and stand still while it is
# suspended. Figures per run: threads before and at most during the suspend, "stopped answering"
# lines, those switches per second before and during the suspend, the time from the resume to
# reading again, the exit's time. The logs of failed runs are kept in KEEP_LOGS (/tmp).
set -euo pipefail
app="$1"
resources="$2"
runs="${3:-1}"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
suspend_s="${SUSPEND:-120}"
thread_limit="${THREAD_LIMIT:-4}"
resume_limit="${RESUME_LIMIT:-2}"
exit_limit="${EXIT_LIMIT:-60}"
# Switches in a quarter second that mean the capture delivers (about 20 blocks come in that time).
reading=4

source "$(dirname "${BASH_SOURCE[0]}")/program_common.sh"

bundle_prepare "$app" "$resources"
pulse_prepare
lost="the sound server stopped answering"
printf '%-4s %-8s %-8s %-5s %-9s %-9s %-8s %-6s %s\n' run threads max lost before/s during/s resume_s exit_s note
for run in $(seq 1 "$runs"); do
  bundle_reset "$resources"
  user_defaults true
  : >"$work/pulse.log"
  pulse_start
  app_start
  # The scene's ground is the last of the start-up; then the window changes from frame to frame.
  wait_for_line "fbo dims" "$start_limit" || fail "the program did not start"
  frames_change "$start_limit" || fail "the program makes no frames"
  grep -q "BeatDetection :: setInputDevice : device" "$work/app.log" || fail "live input did not open"
  deadline=$((SECONDS + 60))
  until [[ "$(clients source-outputs)" -ge 1 ]]; do
    ((SECONDS < deadline)) || fail "live input has no capture stream on the server"
    sleep 0.1
  done
  before_rate="$(switches_in 1)"
  ((before_rate >= reading * 4)) || fail "live input is not seen reading ($before_rate switches in 1 s)"
  threads_before="$(threads)"

  pactl suspend-source mic 1
  suspended="$(now)"
  threads_max="$threads_before"
  during_rate="-"
  until greater "$(since "$suspended")" "$suspend_s"; do
    n="$(threads)"
    ((n > threads_max)) && threads_max=$n
    # Once, a few seconds in: what the reader does while nothing comes.
    if [[ "$during_rate" == "-" ]] && greater "$(since "$suspended")" 2; then during_rate="$(switches_in 1)"; fi
    sleep 0.5
  done
  pactl suspend-source mic 0
  resumed="$(now)"
  resume_s="-"
  while awk -v s="$(since "$resumed")" -v l="$resume_limit" 'BEGIN { exit !(s < 20 || s < 2 * l) }'; do
    if (($(switches_in 0.25) >= reading)); then resume_s="$(since "$resumed")"; break; fi
  done
  lost_lines="$(grep -c -- "$lost" "$work/app.log" || true)"
  term_and_wait "$exit_limit"

  note=""
  ((lost_lines == 0)) || note="$note \"$lost\" lines;"
  ((threads_max <= threads_before + thread_limit)) || note="$note threads grew;"
  if [[ "$resume_s" == "-" ]] || greater "$resume_s" "$resume_limit"; then note="$note live input not back in time;"; fi
  [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
  greater "$exit_s" "$exit_limit" && note="$note slow exit;"
  printf '%-4s %-8s %-8s %-5s %-9s %-9s %-8s %-6s %s\n' "$run" "$threads_before" "$threads_max" "$lost_lines" \
    "$before_rate" "$during_rate" "$resume_s" "$exit_s" "$note"
  [[ -z "$note" ]] || keep_failed "suspend-run$run"
  pulse_stop
done
[[ $failures -eq 0 ]] || fail "$failures of $runs runs failed"
echo "through each ${suspend_s} s suspend: no lost stream, threads within $thread_limit, live input back within $resume_limit s"
