#!/usr/bin/env bash
# The program from outside, against a PulseAudio server of this test's own: the album track plays and
# live input's stream is open; the server is killed (SIGKILL), started again on the same runtime
# folder and script, RESTARTS times in a row (default 1), and SIGTERM comes later. Every run must end
# with status 0 within 5 s of the SIGTERM, with the settings whole, and the live input must be back
# on the new server after each restart. After each restart the song stands where the wall clock puts
# it: its distance from the wall clock (counted from the last timeline event before the first kill)
# at the first timeline event once the track plays through the new server is within SONG_LIMIT
# (default 1) s.
#
#   program_exit_after_server_restart.sh <program> <Resources folder> [runs]
#
# KILL_AT (seconds after the timeline's first event at 0:10, default 16: about 26 s into the song),
# RESTART_AFTER (default 6 to 7) and TERM_AFTER (default 10 to 13, after the last restart) set the
# moments; with more restarts, each further kill comes NEXT_KILL (default 1 to 2) s after the song's
# distance was read following the restart before. A range "a-b" picks one at random in it each time.
# EXIT_LIMIT (default 5) is the longest exit allowed, in seconds (sanitizer builds need more).
# One line per run: run, status, exit time and the time to the exit's first line, the first kill's
# moment, how long after a restart live input was back at most, the song's distance from the wall
# clock before the first kill (song0, counted from the first event) and after each restart (songs;
# "-" where the track was not back through the server before the next kill or the SIGTERM). A
# program still there 20 s (or EXIT_LIMIT) after SIGTERM has its threads' stacks written to its
# log, then is killed; the logs of failed runs are kept in KEEP_LOGS (/tmp).
set -euo pipefail
app="$1"
resources="$2"
runs="${3:-1}"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
kill_at="${KILL_AT:-16}"
restart_after="${RESTART_AFTER:-6-7}"
term_after="${TERM_AFTER:-10-13}"
restarts="${RESTARTS:-1}"
next_kill="${NEXT_KILL:-1-2}"
song_limit="${SONG_LIMIT:-1}"
exit_limit="${EXIT_LIMIT:-5}"

source "$(dirname "${BASH_SOURCE[0]}")/program_common.sh"

# A seconds value, or one picked at random (in tenths) within "a-b".
pick() {
  local lo="${1%-*}" hi="${1#*-}"
  awk -v lo="$lo" -v hi="$hi" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.1f", lo + rand() * (hi - lo) }'
}

bundle_prepare "$app" "$resources"
pulse_prepare
player_back="ofSoundPlayer: the sound server answers again"

# Until UNTIL seconds after the restart at RESTARTED, or with NEEDED once both are seen: live input
# back (as many captures as before the kill) and the song's distance at the first timeline event
# after the track's NUMBER-th return through a server. Sets back_s and song_s ("-" if not seen).
watch_restart() {
  local restarted="$1" until="$2" number="$3" needed="${4:-}" returned
  back_s="-"
  song_s="-"
  while greater "$until" "$(since "$restarted")"; do
    if [[ "$back_s" == "-" && "$(clients source-outputs)" -ge "$capture_before" ]]; then
      back_s="$(since "$restarted")"
    fi
    if [[ "$song_s" == "-" ]]; then
      returned="$({ grep -- "$player_back" "$work/app.log" || true; } | sed -n "${number}p" | awk '{ print $1 }')"
      [[ -n "$returned" ]] && song_s="$(song_distances "$first_kill" "$returned" | awk 'NR == 1 { print $3 }')"
      [[ -n "$song_s" ]] || song_s="-"
    fi
    [[ -n "$needed" && "$back_s" != "-" && "$song_s" != "-" ]] && return 0
    kill -0 "$app_pid" 2>/dev/null || return 0
    sleep 0.2
  done
}

printf '%-4s %-7s %-6s %-7s %-6s %-6s %-6s %-6s %s\n' run status exit_s to_exit kill_s back_s song0 songs note
for run in $(seq 1 "$runs"); do
  bundle_reset "$resources"
  # The album track plays; live input's stream is open all the same (the loopback routing's capture).
  user_defaults false
  : >"$work/pulse.log"
  pulse_start
  app_start
  # The timeline's first event (the camera shot at 0:10) fires from a frame, so start-up has ended:
  # a line printed during start-up would let a busy machine's slow start eat the run's moments.
  wait_for_line "Cam Shot" "$start_limit" || fail "the program did not start its frames"
  kill_s="$(pick "$kill_at")"
  sleep "$kill_s"
  first_kill=""
  note=""
  back_max=0
  songs=""
  for restart in $(seq 1 "$restarts"); do
    ((restart == 1)) || sleep "$(pick "$next_kill")"
    capture_before="$(clients source-outputs)"
    if [[ -z "$first_kill" ]]; then
      first_kill="$(now)"
      song0="$(song_distances | awk 'END { print $3 }')"
    fi
    pulse_stop
    sleep "$(pick "$restart_after")"
    pulse_start
    restarted="$(now)"
    if ((restart < restarts)); then
      watch_restart "$restarted" 60 "$restart" needed
    else
      term_s="$(pick "$term_after")"
      watch_restart "$restarted" "$term_s" "$restart"
    fi
    if [[ "$back_s" == "-" ]]; then
      ((capture_before > 0)) && note="$note live input not back after restart $restart;"
    elif greater "$back_s" "$back_max"; then
      back_max="$back_s"
    fi
    if [[ "$song_s" == "-" ]]; then
      ((restart == restarts)) || note="$note the track not back through the server after restart $restart;"
    elif greater "$(awk -v d="$song_s" 'BEGIN { print d < 0 ? -d : d }')" "$song_limit"; then
      note="$note song off the wall clock after restart $restart;"
    fi
    songs="$songs${songs:+,}$song_s"
  done
  term_and_wait "$exit_limit"
  [[ "$exit_status" == hung ]] && note="$note hung: stacks in the log;"
  settings_whole false || note="$note settings not whole;"
  greater "$exit_s" "$exit_limit" && note="$note slow exit;"
  [[ "$exit_status" == 0 || "$exit_status" == hung ]] || note="$note status $exit_status;"
  printf '%-4s %-7s %-6s %-7s %-6s %-6s %-6s %-6s %s\n' "$run" "$exit_status" "$exit_s" "$to_exit_s" "$kill_s" "$back_max" "$song0" "$songs" "$note"
  [[ -z "$note" ]] || keep_failed "restart-run$run"
  pulse_stop
done
[[ $failures -eq 0 ]] || fail "$failures of $runs runs failed"
echo "all $runs runs ended with status 0 within $exit_limit s, settings whole, live input back and the song on the wall clock after each of $restarts restarts"
