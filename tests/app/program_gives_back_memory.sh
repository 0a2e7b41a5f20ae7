#!/usr/bin/env bash
# The real program's window is named and classed "Kelvory", and changing its size gives memory back:
# resize cycles between 1400 x 868 and 1920 x 1080 and full-screen toggles (Ctrl+F) do not make the
# resident memory grow. Each size is waited for until the program has drawn a frame at it, which is
# when the GL driver reallocates its window buffers: the driver's image of the window, a
# shared-memory segment in the program's mappings, then has that size. That image is there from the
# window's first moment, long before setup has loaded the scenes (about half the program's memory),
# so start-up counts as over once the timeline's log lines show frames drawn after setup.
#
# The program runs with llvmpipe rasterising in its main thread (LP_NUM_THREADS=0). With raster
# threads, a busy machine makes the driver queue more scenes (up to 64, kept to the end), and a
# finished scene keeps its binned data and its references to the buffers it drew into, an earlier
# size's window buffers among them, until it is next used. That is bounded and not the program's to
# give back: +11 MB idle after 12 to 48 resize cycles, up to +63 MB at a load of 60 after 6 to 24
# cycles and as many toggles, as much after the last batch as after the first. In one thread the
# driver allocates and frees in the program's order whatever the load, and what is measured is what
# malloc keeps: with the window layer's fixed mmap threshold undone, freed window buffers kept in
# the heap add 128 to 268 MB in the first batch below. With it, a first batch may leave memory a
# little above start-up (the heap's high-water mark, the top the trim threshold keeps, the first
# frames' own allocations: -3 to +31 MB), and a second, like batch must not add more than that.
#
# Usage: program_gives_back_memory.sh <kelvory> [resize cycles] [full-screen toggles] (each batch)
set -euo pipefail
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
app="$1"
cycles="${2:-4}"
toggles="${3:-8}"
kept_margin_kb=$((64 * 1024))
growth_margin_kb=$((32 * 1024))

work="$(mktemp -d)"
pid=""
cleanup() { [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -40 "$work/log" 2>/dev/null || true; exit 1; }

# A copy of the bundle: the program writes its settings into its data folder.
mkdir -p "$work/Kelvory/bin"
cp "$app" "$work/Kelvory/bin/"
cp -r "$(dirname "$app")/../Resources" "$work/Kelvory/Resources"
: >"$work/log"
LP_NUM_THREADS=0 "$work/Kelvory/bin/$(basename "$app")" >>"$work/log" 2>&1 &
pid=$!

alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
# Whether the driver's image of the window (rows and columns padded to tiles) fits a w x h window.
drawn_at() {
  local low=$(($1 * $2 * 4)) high=$((($1 + 64) * ($2 + 64) * 4)) range perms offset dev inode path size
  while read -r range perms offset dev inode path; do
    [[ "$path" == /SYSV* ]] || continue
    size=$((16#${range#*-} - 16#${range%-*}))
    ((size >= low && size <= high)) && return 0
  done <"/proc/$pid/maps"
  return 1
}
# wait_drawn <w> <h> <what>: until the window has that size and the program has drawn at it.
wait_drawn() {
  local deadline=$((SECONDS + 120)) geometry=""
  until grep -q "Geometry: $1x$2" <<<"$geometry" && drawn_at "$1" "$2"; do
    alive
    ((SECONDS < deadline)) || fail "$3: no frame drawn at $1 x $2 (window: ${geometry:-none})"
    sleep 0.05
    geometry="$(xdotool getwindowgeometry "$win" 2>/dev/null || true)"
  done
}
# settled <what>: the resident memory once two readings 2 s apart differ by less than 4 MB, taken
# as the lowest of the next 5 s: right after a change of size the old buffers are still held until
# the next frames free them, and a busy machine's frames hold their data a little longer. Sets $rss.
settled() {
  local deadline=$((SECONDS + 120)) before now i
  rss="$(rss_kb)"
  while :; do
    before="$rss"
    sleep 2
    alive
    rss="$(rss_kb)"
    (((rss > before ? rss - before : before - rss) < 4096)) && break
    ((SECONDS < deadline)) || fail "$1: resident memory never settled (last $before kB, then $rss kB)"
  done
  for ((i = 0; i < 10; ++i)); do
    sleep 0.5
    alive
    now="$(rss_kb)"
    ((now < rss)) && rss="$now"
  done
  echo "$1: $rss kB"
}
# frames_drawn: the frame number of the last timeline event in the log (each "SongManager :: ..."
# line ends in "| <frame>"); 0 before the first.
frames_drawn() { sed -n 's/^SongManager :: .* | \([0-9][0-9]*\)$/\1/p' "$work/log" | tail -n1 | grep . || echo 0; }
# changes <cycles> <toggles> <what>: resize cycles, then full-screen toggles (an even number, so the
# window ends as it began), each waited for until drawn.
changes() {
  local i size
  for ((i = 1; i <= $1; ++i)); do
    xdotool windowsize "$win" 1920 1080
    wait_drawn 1920 1080 "$3, resize cycle $i"
    xdotool windowsize "$win" 1400 868
    wait_drawn 1400 868 "$3, resize cycle $i"
  done
  for ((i = 1; i <= $2; ++i)); do
    if ((i % 2)); then size=(1920 1080); else size=(1400 868); fi
    timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+f
    wait_drawn "${size[@]}" "$3, full-screen toggle $i"
  done
}
((toggles % 2 == 0)) || fail "an odd number of toggles leaves the window in full screen"

# Started: the window is up and setup is over, the scenes loaded and frames drawn: the timeline's
# first event comes 10 s into the track (on a busy machine, after 35 to 45 frames).
win=""
deadline=$((SECONDS + 300))
until [[ -n "$win" ]] && (($(frames_drawn) > 0)); do
  alive
  ((SECONDS < deadline)) || fail "no window running its frames (last timeline event at frame $(frames_drawn))"
  sleep 0.1
  [[ -n "$win" ]] || win="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
done

# The window list names it by its title and class.
props="$(xprop -id "$win" WM_NAME WM_CLASS)"
grep -qx 'WM_NAME(STRING) = "Kelvory"' <<<"$props" || fail "window title: $props"
grep -qx 'WM_CLASS(STRING) = "Kelvory", "Kelvory"' <<<"$props" || fail "window class: $props"

wait_drawn 1400 868 "start-up"
settled "after start-up"
start_kb="$rss"

changes "$cycles" "$toggles" "first batch"
settled "after $cycles resize cycles and $toggles full-screen toggles"
first_kb="$rss"
((first_kb - start_kb < kept_margin_kb)) ||
  fail "the first batch kept $((first_kb - start_kb)) kB above start-up ($start_kb kB)"

changes "$cycles" "$toggles" "second batch"
settled "after $cycles more resize cycles and $toggles more full-screen toggles"
((rss - first_kb < growth_margin_kb)) ||
  fail "the second batch added $((rss - first_kb)) kB to the first's $first_kb kB (start-up: $start_kb kB)"
echo "above start-up: $((first_kb - start_kb)) kB after the first batch, $((rss - start_kb)) kB after the second"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
((status == 0)) || fail "exit status $status"
echo "the window is named Kelvory and gives back what its changes of size took"
