#!/usr/bin/env bash
# The program from outside beside a PulseAudio server of this test's own that stops answering (held
# with SIGSTOP, as a hung server or a stuck driver would be). The album track plays; live input's
# stream is open all the same (the loopback routing's capture).
#
#   program_server_hold.sh <program> <Resources folder> show|term|start [runs]
#
# show:  held HOLD seconds (default 60) in the show, from the timeline's event at 0:20. The
#        timeline's events due in the hold come through the hold with the song within SONG_LIMIT
#        (default 1) s of where the wall clock puts it, no frame stands still for half the hold, and the
#        track's playback (audible on the speakers) and the capture are on the server again within
#        BACK_LIMIT (default 3) s of the server going on. Then SIGTERM ends it as usual.
# term:  held, then SIGTERM TERM_AT (default 10) s into the hold: each run ends with status 0 within
#        EXIT_LIMIT (default 5) s, the settings whole.
# start: the usual start-up (launch to the timeline's first event) measured first beside a server
#        that answers; then started beside a held server, the first event comes within the usual
#        start-up plus START_MARGIN (default 10) s, and SIGTERM, the server still held, ends it with
#        status 0 within EXIT_LIMIT s, the settings whole.
#
# Figures: lines/due, the timeline's lines in the hold and the events due in it; song_s, the song's
# largest distance from the wall clock from the hold on, counted from the last line before it; stall_s, the longest the frames stood still from the hold on, and
# base_s before it; back_s, the sound back after the server went on; exit_s, SIGTERM to the end, and
# to_exit_s, SIGTERM to the exit's first line (the frame under way ends first).
# One line of figures per run; the logs of failed runs are kept in KEEP_LOGS (/tmp). A program
# still there 20 s after SIGTERM has its threads' stacks written to its log, then is killed.
set -euo pipefail
app="$1"
resources="$2"
case_name="$3"
runs="${4:-1}"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
hold="${HOLD:-60}"
hold_at="${HOLD_AT:-5}"
term_at="${TERM_AT:-10}"
song_limit="${SONG_LIMIT:-1}"
back_limit="${BACK_LIMIT:-3}"
exit_limit="${EXIT_LIMIT:-5}"
start_margin="${START_MARGIN:-10}"

source "$(dirname "${BASH_SOURCE[0]}")/program_common.sh"

bundle_prepare "$app" "$resources"
pulse_prepare
first_event="SongManager :: .* Cam Shot"
# The timeline's second event (0:20); three more are due in the next 10 s.
hold_after="SongManager :: .* ----- 1 - "

# The program started beside a fresh server with the album track; returns once the timeline's first
# event fired (start-up has ended).
start_show() {
  bundle_reset "$resources"
  user_defaults false
  : >"$work/pulse.log"
  pulse_start
  app_start
  wait_for_line "$first_event" "$start_limit" || fail "the program did not start its show"
}

# Time for the sound to be back on the server after it went on: the track's playback audible on
# the speakers and as many capture streams as before the hold. Waits up to twice BACK_LIMIT, at
# least 20 s; "-" if not back.
sound_back() {
  local went_on="$1" captures="$2" deadline=$((SECONDS + ${back_limit%.*} * 2 > 20 ? SECONDS + ${back_limit%.*} * 2 : SECONDS + 20))
  back_s="-"
  while ((SECONDS < deadline)); do
    if [[ "$(clients sink-inputs)" -ge 1 && "$(clients source-outputs)" -ge "$captures" ]] &&
      greater "$(speakers_rms)" 0.01; then
      back_s="$(since "$went_on")"
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || return 0
  done
}

case "$case_name" in
show)
  printf '%-4s %-7s %-7s %-13s %-8s %-7s %-6s %s\n' run lines/due song_s stall_s/call base_s back_s exit_s note
  for run in $(seq 1 "$runs"); do
    start_show
    frame_watch
    # Measured before the hold: the streams there, the track heard.
    captures="$(clients source-outputs)"
    [[ "$(clients sink-inputs)" -ge 1 ]] || fail "the track plays no stream on the server"
    greater "$(speakers_rms)" 0.01 || fail "the track is not heard on the speakers before the hold"
    # Held right after an event: the next ones are due in the hold.
    wait_for_line "$hold_after" 120 || fail "no timeline event \"$hold_after\""
    held="$(now)"
    pulse_hold
    due="$(events_due "$(song_now)" "$(awk -v p="$(song_now)" -v h="$hold" -v l="$song_limit" 'BEGIN { print p + h - l }')")"
    base_s="$(longest_stall 0 "$held")"
    sleep "$hold"
    went_on="$(now)"
    pulse_go
    sound_back "$went_on" "$captures"
    # A line after the hold: the show goes on.
    after="$(timeline | wc -l)"
    deadline=$((SECONDS + 30))
    while [[ "$(timeline | wc -l)" -le "$after" ]] && ((SECONDS < deadline)); do sleep 0.1; done
    lines="$(timeline | awk -v a="$held" -v b="$went_on" '$1 >= a && $1 <= b' | wc -l)"
    song_s="$(song_distances "$held" "$held" | awk '{ d = $3 < 0 ? -$3 : $3; if (d > m) m = d } END { printf "%.2f", m }')"
    stall="$(longest_stall "$held" "$(now)" named)"
    stall_s="${stall%%/*}"
    note=""
    [[ "$due" -ge 1 ]] || note="$note no event due in the hold (make it longer);"
    [[ "$lines" -ge "$due" ]] || note="$note $lines of $due timeline events in the hold;"
    [[ "$(timeline | wc -l)" -gt "$after" ]] || note="$note no timeline line after the hold;"
    greater "$song_s" "$song_limit" && note="$note song off the wall clock;"
    greater "$stall_s" "$(awk -v h="$hold" 'BEGIN { print h / 2 }')" && note="$note frames stood still in the hold;"
    if [[ "$back_s" == "-" ]] || greater "$back_s" "$back_limit"; then note="$note sound not back in time;"; fi
    term_and_wait "$exit_limit"
    kill "$watch_pid" 2>/dev/null || true
    watch_pid=""
    [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
    greater "$exit_s" "$exit_limit" && note="$note slow exit;"
    printf '%-4s %-7s %-7s %-13s %-8s %-7s %-6s %s\n' "$run" "$lines/$due" "$song_s" "$stall" "$base_s" "$back_s" "$exit_s" "$note"
    [[ -z "$note" ]] || keep_failed "hold-$case_name-run$run"
    pulse_stop
  done
  summary="through each ${hold} s hold the timeline went on, the song within $song_limit s of the wall clock, the sound back within $back_limit s"
  ;;
term)
  printf '%-4s %-7s %-6s %-9s %s\n' run status exit_s to_exit_s note
  for run in $(seq 1 "$runs"); do
    start_show
    sleep "$hold_at"
    pulse_hold
    sleep "$term_at"
    term_and_wait "$exit_limit"
    note=""
    [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
    greater "$exit_s" "$exit_limit" && note="$note slow exit;"
    settings_whole false || note="$note settings not whole;"
    printf '%-4s %-7s %-6s %-9s %s\n' "$run" "$exit_status" "$exit_s" "$to_exit_s" "$note"
    [[ -z "$note" ]] || keep_failed "hold-$case_name-run$run"
    pulse_stop
  done
  summary="SIGTERM ${term_at} s into the hold: each run ended with status 0 within $exit_limit s, settings whole"
  ;;
start)
  printf '%-4s %-9s %-8s %-7s %-6s %-9s %s\n' run usual_s held_s status exit_s to_exit_s note
  for run in $(seq 1 "$runs"); do
    start_show
    usual_s="$(awk -v a="$app_started" -v b="$(line_time "$first_event")" 'BEGIN { printf "%.2f", b - a }')"
    term_and_wait 60 # its exit is not what is measured here
    pulse_stop

    bundle_reset "$resources"
    user_defaults false
    pulse_start
    pulse_hold
    app_start
    note=""
    # Waited for past the bound, for the figure.
    held_s="-"
    if wait_for_line "$first_event" "$start_limit"; then
      held_s="$(awk -v a="$app_started" -v b="$(line_time "$first_event")" 'BEGIN { printf "%.2f", b - a }')"
    fi
    if [[ "$held_s" == "-" ]] || greater "$held_s" "$(awk -v u="$usual_s" -v m="$start_margin" 'BEGIN { print u + m }')"; then
      note="$note no timeline event within the usual start-up + $start_margin s;"
    fi
    term_and_wait "$exit_limit"
    [[ "$exit_status" == 0 ]] || note="$note status $exit_status;"
    greater "$exit_s" "$exit_limit" && note="$note slow exit;"
    settings_whole false || note="$note settings not whole;"
    printf '%-4s %-9s %-8s %-7s %-6s %-9s %s\n' "$run" "$usual_s" "$held_s" "$exit_status" "$exit_s" "$to_exit_s" "$note"
    [[ -z "$note" ]] || keep_failed "hold-$case_name-run$run"
    pulse_stop
  done
  summary="started beside a held server, the show began within the usual start-up + $start_margin s and SIGTERM ended it with status 0 within $exit_limit s"
  ;;
*) fail "unknown case $case_name (show, term or start)" ;;
esac
[[ $failures -eq 0 ]] || fail "$failures of $runs runs failed"
echo "$summary"
