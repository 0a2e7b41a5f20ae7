# Sourced by the program-level scripts that drive the real program beside a private PulseAudio
# server: a folder of the script's own ("$work", gone at the end with the program, its frame watch
# and the server), a bundle in it, the program started with every line of its output stamped with
# the wall time it arrived at, and what can be seen of it from outside. Sets `work`, `app_pid`,
# `failures` and `fail`.

work="$(mktemp -d "/tmp/kelvory-$(basename "$0" .sh)-XXXXXX")"
server_pid=""
app_pid=""
watch_pid=""
failures=0
cleanup() {
  [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
  [[ -n "$watch_pid" ]] && kill "$watch_pid" 2>/dev/null || true
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$work/app.log" ]] && tail -n 80 "$work/app.log"; exit 1; }

# A failed run: counted, its log (and frames, when watched) kept as KEEP_LOGS/kelvory-<name>.*.
keep_failed() {
  failures=$((failures + 1))
  cp "$work/app.log" "${KEEP_LOGS:-/tmp}/kelvory-$1.log" 2>/dev/null || true
  [[ -f "$work/frames" ]] && cp "$work/frames" "${KEEP_LOGS:-/tmp}/kelvory-$1.frames" 2>/dev/null || true
}

# A command that fails outside a check ends the script: say which, and keep the program's log.
set -E
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed"; [[ -f "$work/app.log" ]] && cp "$work/app.log" "${KEEP_LOGS:-/tmp}/kelvory-$(basename "$0" .sh).log" 2>/dev/null' ERR

source "$(dirname "${BASH_SOURCE[0]}")/../support/private-pulse.sh"

# The longest a start-up may take (to the first frame or timeline event): generous, for a machine
# running many programs on its software GL at once takes minutes; nothing measured waits on it.
start_limit="${START_LIMIT:-400}"

now() { printf '%s\n' "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
# Exit status 0 when a > b (decimals).
greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# A copy of the program and its data in "$work/Kelvory", the settings written at exit removed.
bundle_prepare() {
  mkdir -p "$work/Kelvory/bin"
  cp "$1" "$work/Kelvory/bin/kelvory"
  bundle_reset "$2"
}

bundle_reset() {
  rm -rf "$work/Kelvory/Resources" "$work/config"
  cp -r "$1" "$work/Kelvory/Resources"
  rm -f "$work/Kelvory/Resources/app_settings.xml"
}

# The user defaults the program starts with: live input "true" or "false", no settings window.
user_defaults() {
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/kelvory"
  printf '[defaults]\nUD_B_KV_LaunchAtStartup=bool:false\nUD_B_KV_UseLiveAudioInput=bool:%s\n' "$1" \
    >"$XDG_CONFIG_HOME/kelvory/user-defaults.conf"
}

# The program, each output line in "$work/app.log" after the wall time it came in at (the program
# flushes every line as it writes it).
app_start() {
  : >"$work/app.log"
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
      "$work/Kelvory/bin/kelvory" > >(stamp_lines >>"$work/app.log") 2>&1 &
  else
    "$work/Kelvory/bin/kelvory" > >(stamp_lines >>"$work/app.log") 2>&1 &
  fi
  app_pid=$!
  app_started="$(now)"
}

stamp_lines() {
  local line
  while IFS= read -r line || [[ -n "$line" ]]; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done
}

# Waits for a line matching the pattern (grep -E), at most SECONDS; the program must stay alive.
wait_for_line() {
  local deadline
  deadline="$(awk -v a="$EPOCHREALTIME" -v b="$2" 'BEGIN { printf "%.3f", a + b }')"
  until grep -qE -- "$1" "$work/app.log"; do
    kill -0 "$app_pid" 2>/dev/null || return 1
    greater "$EPOCHREALTIME" "$deadline" && return 1
    sleep 0.05
  done
}

# The wall time of the first line matching the pattern.
line_time() { { grep -E -m1 -- "$1" "$work/app.log" || true; } | awk '{ print $1 }'; }

# The timeline's lines, "SongManager :: <position> / <length> ----- <index> - <event> | <frame>",
# as "<wall time> <position> <frame>".
timeline() { awk '$2 == "SongManager" && $3 == "::" && $5 == "/" { print $1, $4, $NF }' "$work/app.log"; }

# The number of the timeline's events due after song time A up to B (seconds), from the bundle's
# timeline.
events_due() {
  awk -v a="$1" -v b="$2" '/<event/ && match($0, /min="[^"]*"/) {
      m = substr($0, RSTART + 5, RLENGTH - 6); match($0, /sec="[^"]*"/); t = m * 60 + substr($0, RSTART + 5, RLENGTH - 6)
      if (t > a && t <= b) n++ }
    END { print n + 0 }' "$work/Kelvory/Resources/events.xml"
}

# Where the song stands now, from the last timeline line and the wall time since.
song_now() { timeline | awk -v w="$EPOCHREALTIME" 'END { printf "%.2f", $2 + w - $1 }'; }

# How far the song stands behind the wall clock at each timeline line from wall time FROM on
# (default all), counted from the last line at or before wall time REF (default: the first line):
# "<wall time> <position> <distance>". A frame that stalls shows as distance too, for its line
# comes late; a machine that is merely busy does not, for each line gives the song's position at
# the moment it is printed.
song_distances() {
  timeline | awk -v ref="${1:-0}" -v from="${2:-0}" '
    { w[NR] = $1; p[NR] = $2 }
    NR == 1 || $1 <= ref { r = NR }
    END { for (i = 1; i <= NR; i++) if (w[i] >= from) printf "%s %s %.2f\n", w[i], p[i], (w[i] - w[r]) - (p[i] - p[r]) }'
}

# SIGTERM, then waits up to LIMIT seconds; a program still there after 20 s (or LIMIT) has its
# threads' stacks written to its log and is killed. Sets exit_s and exit_status ("hung" if killed),
# and to_exit_s, from the SIGTERM to the exit's first line ("Kelvory :: exit()"; the frame under way
# ends first), "-" if none came.
term_and_wait() {
  local limit="$1" wait_limit termed
  wait_limit=$((${limit%.*} > 20 ? ${limit%.*} : 20))
  termed="$(now)"
  kill -TERM "$app_pid" 2>/dev/null || true # it may have ended already: its status tells
  # By the clock: on a busy machine each short sleep may take far longer than asked.
  while kill -0 "$app_pid" 2>/dev/null && ! greater "$(since "$termed")" "$wait_limit"; do sleep 0.05; done
  exit_s="$(since "$termed")"
  to_exit_s="$(awk -v t="$termed" '$1 >= t && /Kelvory :: exit\(\)/ { printf "%.2f", $1 - t; found = 1; exit }
    END { if (!found) print "-" }' "$work/app.log")"
  if kill -0 "$app_pid" 2>/dev/null; then
    gdb "/proc/$app_pid/exe" -p "$app_pid" -batch -ex 'thread apply all bt' >"$work/stacks" 2>&1 || true
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    cat "$work/stacks" >>"$work/app.log"
    exit_status=hung
  else
    exit_status=0
    wait "$app_pid" || exit_status=$?
  fi
  app_pid=""
}

# Whole settings after an exit: app_settings.xml (a list of elements without a root) parses inside
# one, with the exit's keys, and the user defaults hold the live-input choice ("true"/"false").
settings_whole() {
  local xml="$work/Kelvory/Resources/app_settings.xml"
  { echo "<r>"; cat "$xml" 2>/dev/null; echo "</r>"; } | xmllint --noout - 2>/dev/null &&
    grep -q 'name="bUseLiveAudio"' "$xml" 2>/dev/null &&
    grep -q "UD_B_KV_UseLiveAudioInput=bool:$1" "$XDG_CONFIG_HOME/kelvory/user-defaults.conf"
}

# The program's streams on the server: "source-outputs" (capture) or "sink-inputs" (playback). A
# held server does not answer: then nothing is counted.
clients() { { timeout 5 pactl list short "$1" 2>/dev/null || true; } | awk '$3 != "-"' | wc -l; }

# The loudness (RMS, 0 to 1) of a quarter second of what the speakers play.
speakers_rms() {
  { timeout 5 parec -d speakers.monitor --raw --format=s16le --channels=1 --rate=44100 --latency-msec=20 \
    2>/dev/null || true; } | head -c 22050 | od -An -v -t d2 |
    awk '{ for (i = 1; i <= NF; i++) { s += $i * $i; n++ } } END { printf "%.3f", n ? sqrt(s / n) / 32768 : 0 }'
}

# The program's window changes: frames are being made. Waits up to SECONDS.
frames_change() {
  local deadline=$((SECONDS + $1)) win first shot
  until win="$(xdotool search --onlyvisible --name '^Kelvory$' 2>/dev/null | head -n1)" && [[ -n "$win" ]]; do
    ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  first="$(xwd -id "$win" -silent 2>/dev/null | md5sum)"
  while ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null; do
    shot="$(xwd -id "$win" -silent 2>/dev/null | md5sum)"
    [[ "$shot" != "$first" ]] && return 0
  done
  return 1
}

threads() { ls "/proc/$app_pid/task" 2>/dev/null | wc -l; }

# Samples, every 20 ms until the program ends, the scheduler counters (ns run, ns waiting to run)
# of the threads that make the frames: the main thread and the software rasteriser's
# ("llvmpipe-N"), summed, and the system call the main thread is in, into "$work/frames" as
# "<wall time> <ns> <call>". While a frame is being made one of them runs or waits to run, however
# busy the machine; a span in which the sum stands still is one in which the main thread sleeps
# with no frame under way.
frame_watch() {
  local pid="$app_pid" fd files=() f comm run wait_ns sum call
  for f in /proc/"$pid"/task/*; do
    read -r comm <"$f/comm" 2>/dev/null || continue
    [[ "$f" == "/proc/$pid/task/$pid" || "$comm" == llvmpipe-* ]] && files+=("$f/schedstat")
  done
  (
    exec {fd}<> <(:)
    while kill -0 "$pid" 2>/dev/null; do
      sum=0
      for f in "${files[@]}"; do
        read -r run wait_ns _ <"$f" 2>/dev/null || continue
        sum=$((sum + run + wait_ns))
      done
      read -r call _ <"/proc/$pid/task/$pid/syscall" 2>/dev/null || call="?"
      printf '%s %s %s\n' "$EPOCHREALTIME" "$sum" "$call"
      read -r -t 0.02 -u "$fd" || true
    done
  ) >"$work/frames" 2>/dev/null &
  watch_pid=$!
}

# The longest span between wall times FROM and TO in which the frame threads ran (or waited to
# run) less than 1 ms in each 20 ms: no frame was made, whatever the load. In seconds; with a third
# argument, followed by "/" and the system call the main thread was seen in most in it (futex:
# waiting on another thread; poll, recvmsg, read: on a socket, the X server's or the sound
# server's).
longest_stall() {
  awk -v from="$1" -v to="$2" -v named="${3:-}" '
    BEGIN { split("0 read 1 write 7 poll 20 writev 35 nanosleep 45 recvfrom 46 sendmsg 47 recvmsg 202 futex 230 clock_nanosleep 232 epoll_wait 271 ppoll", a, " ")
      for (i = 1; i < length(a); i += 2) name[a[i]] = a[i + 1] }
    $1 < from || $1 > to { next }
    !seen || $2 - sum >= 1e6 * ($1 - t) / 0.02 { since = $1; seen = 1; delete calls }
    { calls[$3]++
      if ($1 - since > longest) {
        longest = $1 - since; top = ""
        for (c in calls) if (top == "" || calls[c] > calls[top]) top = c
        call = top in name ? name[top] : top
      }
      sum = $2; t = $1 }
    END { printf "%.2f", longest; if (named != "" && longest > 0) printf "/%s", call }' "$work/frames"
}

# Voluntary context switches of the program's threads but the frame threads (the main thread and
# the rasteriser's), as "<tid> <switches>". A thread that reads a capture stream waits for each block
# of it: its switches grow while the stream delivers and stand still while the source gives nothing.
switches() {
  local t comm key value
  for t in /proc/"$app_pid"/task/*; do
    [[ "${t##*/}" == "$app_pid" ]] && continue
    read -r comm <"$t/comm" 2>/dev/null || continue
    [[ "$comm" == llvmpipe-* ]] && continue
    while read -r key value; do
      [[ "$key" == voluntary_ctxt_switches: ]] && { echo "${t##*/} $value"; break; }
    done <"$t/status" 2>/dev/null
  done
}

# The switches of those threads in SECONDS (threads there at both ends).
switches_in() {
  local before
  before="$(switches)"
  sleep "$1"
  awk 'NR == FNR { b[$1] = $2; next } $1 in b { n += $2 - b[$1] } END { print n + 0 }' <(echo "$before") <(switches)
}
