#!/usr/bin/env bash
# Starts a copy of the program whose data and config folders hold bad files, once per set of
# faults; each run must open its window, quit on Escape (or on SIGTERM during start-up) with
# status 0 and the exit line, and leave what it could not read where it was or kept aside.
set -euo pipefail
app="$1"
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
bundle="$(cd "$(dirname "$app")/.." && pwd)"
src_data="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

repeat() { local s="$1" n="$2"; printf "%${n}s" | sed "s/ /$s/g"; }

# A copy of the bundle: the program itself, its settings files and timeline, and links to the rest
# of the real data (models, pictures, the track), which the program only reads.
fresh_copy() {
  rm -rf "$work/Kelvory" "$work/config"
  mkdir -p "$work/Kelvory/bin" "$work/Kelvory/Resources" "$work/config/kelvory"
  cp "$app" "$work/Kelvory/bin/"
  for f in "$bundle/Resources/"*; do
    case "$f" in
      *.xml*) ;;
      *) ln -s "$f" "$work/Kelvory/Resources/$(basename "$f")" ;;
    esac
  done
  for f in events.xml fftSettings.xml mp3Settings.xml; do cp "$src_data/$f" "$work/Kelvory/Resources/"; done
}

# run <how>: how = escape | term (SIGTERM once the window shows) | term-at-start
run() {
  local how="$1" log="$work/log"
  local env=(XDG_CONFIG_HOME="$work/config")
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    env+=(LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  fi
  : >"$log" # here: the program's own redirection can come after the first look at the log
  env "${env[@]}" "$work/Kelvory/bin/$(basename "$app")" >>"$log" 2>&1 &
  local pid=$!
  if [[ "$how" == term-at-start ]]; then
    # As soon as the program handles SIGTERM (from the moment its window starts to open), before
    # its window shows and while it sets up.
    # (The shell that starts it catches signals too: wait until it is the program itself.)
    for _ in $(seq 1 500); do
      if [[ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" == "$work/Kelvory/bin/"* ]]; then
        caught="$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
        [[ -n "$caught" ]] && (( (16#$caught >> 14) & 1 )) && break
      fi
      sleep 0.01
    done
    kill -TERM "$pid" 2>/dev/null || true
  else
    local win=""
    for _ in $(seq 1 300); do
      win="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
      [[ -n "$win" ]] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -z "$win" ]]; then echo "no window appeared"; cat "$log"; kill -9 "$pid" 2>/dev/null; return 1; fi
    sleep 1
    if [[ "$how" == term ]]; then
      kill -TERM "$pid" 2>/dev/null || true
    else
      for _ in $(seq 1 50); do xdotool windowfocus "$win" 2>/dev/null && break; sleep 0.1; done
      xdotool key --clearmodifiers Escape
    fi
  fi
  # Sanitizer builds on a busy machine: the first frames and the leak check take a while.
  for _ in $(seq 1 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "did not quit ($how)"; kill -9 "$pid"; cat "$log"; return 1; fi
  local status=0
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then echo "exit status $status ($how)"; cat "$log"; return 1; fi
  if ! grep -q "Kelvory :: exit() \*\{33\} " "$log"; then echo "exit() did not run ($how)"; cat "$log"; return 1; fi
}

data="$work/Kelvory/Resources"
expect_logged() {
  grep -q -- "$1" "$work/log" || { echo "expected in the log: $1"; cat "$work/log"; exit 1; }
}

# 1. Nesting that overflowed TinyXML's stack, a folder, a dangling link, a timeline of nothing but
#    5 MB of spaces, and user defaults that cannot be read.
fresh_copy
deep="$(repeat '<setting>' 40000)"
rm "$data/fftSettings.xml" "$data/mp3Settings.xml" "$data/events.xml"
printf '%s' "$deep" >"$data/app_settings.xml"
mkdir "$data/fftSettings.xml"
ln -s "$data/nothing-here.xml" "$data/mp3Settings.xml"
head -c 5000000 /dev/zero | tr '\0' ' ' >"$data/events.xml"
mkdir "$work/config/kelvory/user-defaults.conf"
run escape
[[ "$(cat "$data/app_settings.xml.unreadable")" == "$deep" ]] || { echo "the unreadable settings were not kept"; exit 1; }
grep -q "<window" "$data/app_settings.xml" || { echo "no new app_settings.xml"; exit 1; }
[[ -d "$data/fftSettings.xml" && -L "$data/mp3Settings.xml" ]] || { echo "a bad path was replaced"; exit 1; }
[[ -d "$work/config/kelvory/user-defaults.conf" ]] || { echo "the user defaults were replaced"; exit 1; }

# 2. A deep timeline and a settings file that is a link: saved through the link, which stays.
fresh_copy
rm "$data/events.xml"
printf '%s' "$(repeat '<event type="lyric">' 40000)" >"$data/events.xml"
printf '<setting name="FFTPanelX" value="1e39"></setting>\n' >"$work/real_settings.xml"
ln -s "$work/real_settings.xml" "$data/app_settings.xml"
run escape
[[ -L "$data/app_settings.xml" ]] || { echo "the settings link was replaced"; exit 1; }
grep -q "<window" "$work/real_settings.xml" || { echo "not saved through the link"; exit 1; }

# 3. A signal during start-up ends the program cleanly, also with bad files around.
fresh_copy
printf '%s' "$deep" >"$data/app_settings.xml"
run term-at-start

# 3b. Large files of their kind are read whole: a timeline of 45,000 events in 4.5 MB gives its
#     first 5000 with one line, and application settings of 2 MB are read and, after SIGTERM,
#     written back with every entry, nothing set aside.
fresh_copy
awk 'BEGIN { for (i = 58; i < 45000; i++)
  printf "<event type=\"lyric\" min=\"9\" sec=\"%d\" label=\"ember\" x=\"0.25\" y=\"1.5\" z=\"-2\"><value>w%05d</value></event>\n", i % 60, i }' \
  >>"$data/events.xml"
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "<setting name=\"legacy%d\" value=\"%060d\"></setting>\n", i, i
  print "<setting name=\"bFFTPanelMin\" value=\"1\"></setting>" }' >"$data/app_settings.xml"
(( $(stat -c %s "$data/events.xml") >= 4500000 && $(stat -c %s "$data/app_settings.xml") >= 2000000 )) ||
  { echo "the large files are smaller than meant"; exit 1; }
run term
expect_logged "SongManager :: load : .*events.xml holds 45000 events, more than any song: read the first 5000, left out 40000"
! grep -q "unable to load" "$work/log" || { echo "the large settings were not read"; cat "$work/log"; exit 1; }
[[ -z "$(find "$data" -name '*.unreadable*')" ]] || { echo "a large file was set aside"; exit 1; }
grep -q '<setting name="legacy19999"' "$data/app_settings.xml" || { echo "the large settings lost entries"; exit 1; }
grep -q '<setting name="bFFTPanelMin" value="1"' "$data/app_settings.xml" ||
  { echo "the large settings' minimised panels were not used"; exit 1; }

# 4. Absurd values and lying headers: a negative terrain width, NaN and a negative speed in the
#    scene panel's file, band edges beyond the spectrum, a picture whose header claims 100,000 x
#    100,000 pixels, a font of zeros, a timeline with odd events (read or skipped without a word)
#    and user defaults with lines the program cannot read (kept aside).
# png <side>: 69 bytes of PNG whose header claims side x side pixels.
png() {
  case "$1" in
    100000) printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\001\206\240\000\001\206\240\010\006\000\000\000\250R\013\310' ;;
    20000) printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000N \000\000N \010\006\000\000\000\343pF9' ;;
  esac
  printf '\000\000\000\014IDAT\000\000\000\000\000\000\000\000\000\000\000\000J\274\346\017\000\000\000\000IEND\256B`\202'
}
absurd_values() {
  sed -e "/<tm_boundingWidth>/,/<\/tm_boundingWidth>/s|<val_0>.*</val_0>|<val_0>$1</val_0>|" \
      -e "/<Dog_Min_Speed>/,/<\/Dog_Min_Speed>/s|<val_0>.*</val_0>|<val_0>-4</val_0>|" \
      -e "/<Flock_Radius>/,/<\/Flock_Radius>/s|<val_0>.*</val_0>|<val_0>nan</val_0>|" \
      "$src_data/settings.xml" >"$data/settings.xml"
  sed -i -e "/<lowBinEnd>/,/<\/lowBinEnd>/s|<val_0>.*</val_0>|<val_0>7</val_0>|" "$data/fftSettings.xml" "$data/mp3Settings.xml"
}
fresh_copy
absurd_values -5
rm "$data/eye.png" "$data/Geo.otf"
png 100000 >"$data/eye.png"
head -c 1024 /dev/zero >"$data/Geo.otf"
cat >>"$data/events.xml" <<'XML'
<event type="lyric" min="0" sec="-3"><value>early</value></event>
<event type="Lyric" min="0" sec="3"><value>odd</value></event>
<event type="cameraShot" min="0" sec="4"><value>99</value></event>
<event type="cameraShot" min="0" sec="5"><value>-7</value></event>
XML
defaults=$'[defaults]\nUD_B_KV_UseLiveAudioInput=bool:false\na line of someone else\nUD_X=int:12abc\n'
printf '%s' "$defaults" >"$work/config/kelvory/user-defaults.conf"
settings_before="$(cat "$data/settings.xml")"
run escape
expect_logged "eye.png\": its header claims 100000 x 100000 pixels"
expect_logged "couldn't read font \"Geo.otf\".*not a font file"
! grep -q "SongManager :: load :" "$work/log" || { echo "the timeline reported its odd events"; cat "$work/log"; exit 1; }
[[ "$(cat "$data/settings.xml")" == "$settings_before" ]] || { echo "the panel file was changed"; exit 1; }
[[ "$(cat "$work/config/kelvory/user-defaults.conf.unreadable")" == "$(printf '%s' "$defaults")" ]] ||
  { echo "the user defaults with unreadable lines were not kept"; exit 1; }
grep -q "UD_B_KV_UseLiveAudioInput=bool:false" "$work/config/kelvory/user-defaults.conf" ||
  { echo "no new user defaults"; exit 1; }

# 5. The same with a terrain width of -1e9 and a picture claiming 20,000 x 20,000 pixels. (Every
#    absurd panel value in every field is tests/app/program_on_absurd_panel_values.sh's.)
fresh_copy
absurd_values -1e9
rm "$data/eye.png"
png 20000 >"$data/eye.png"
run escape
expect_logged "eye.png\": its header claims 20000 x 20000 pixels"

# 6. Words beyond what the physics world holds: a word of 17,000 boxes, then 200 and 5,000 lyric
#    events at one time. The long word fills the world and falls with the boxes that fit, the
#    crowds with what the 200-box cap leaves in one frame; SIGTERM after them ends the program
#    within 2 s with status 0 (times KELVORY_TEST_TIMEOUT_SCALE: a sanitizer build's exit checks
#    its whole heap for leaks), and memory stays within 300 MB of a plain start.
lyrics_at() { # <count> <label> <second>
  for _ in $(seq 1 "$1"); do printf '<event type="lyric" min="0" sec="%s" label="%s"><value>%s</value></event>\n' "$3" "$2" "$2"; done
}
# run_words <words>: starts the program, sends SIGTERM once a song event has fired in a frame after
# the words at 8 s (a slow start can fire the words and the camera shot at 10 s in one frame), and
# checks that it added that many words; prints the peak resident memory in kB.
run_words() {
  local want="$1" log="$work/log" peak=0 rss
  local env=(XDG_CONFIG_HOME="$work/config")
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    # AddressSanitizer keeps up to 256 MB of freed blocks in quarantine: its memory, not the program's,
    # and thousands of word boxes freed in one frame fill it. A small one keeps the comparison fair.
    env+=(LD_PRELOAD="$KELVORY_PRELOAD"
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:quarantine_size_mb=16")
  fi
  # Emptied here, not by the program's redirection: on a busy machine the first look can come
  # before that, read the run before's events and send SIGTERM to a program not yet started.
  : >"$log"
  env "${env[@]}" "$work/Kelvory/bin/$(basename "$app")" >>"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 1800); do
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
    (( rss > peak )) && peak=$rss
    # The last field of an event's line is the frame it fired in.
    awk '/^SongManager :: .*Lyric: / { words = $NF } /^SongManager :: / && words != "" && $NF + 0 > words + 0 { later = 1 }
         END { exit !later }' "$log" && break
    # Without words, the camera shot at 10 s.
    [[ "$want" == 0 ]] && grep -q "Cam Shot" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  local limit=$((2 * ${KELVORY_TEST_TIMEOUT_SCALE:-1}))
  for _ in $(seq 1 $((limit * 20))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  # Said on standard error: the caller keeps standard output (the peak) in a variable.
  if kill -0 "$pid" 2>/dev/null; then
    echo "did not quit within $limit s of SIGTERM" >&2; kill -9 "$pid"; tail -20 "$log" >&2; return 1
  fi
  local status=0
  wait "$pid" || status=$?
  (( status == 0 )) || { echo "exit status $status" >&2; tail -20 "$log" >&2; return 1; }
  local words
  words="$(grep -o "about to add word" "$log" | wc -l)"
  (( words >= want )) || { echo "$words words added, not $want" >&2; return 1; }
  echo "$peak"
}
# The plain start's timeline has its first event's attributes without quotes, which TinyXML reads:
# its camera shot at 10 s fires.
fresh_copy
sed -i '1s|.*|<event type=cameraShot min=0 sec=10><value>2</value></event>|' "$data/events.xml"
plain="$(run_words 0)" || { echo "the plain start: see above"; exit 1; }
expect_logged "SongManager :: .* ----- 0 - Cam Shot: 2 "
words_case() { # <what> <fired lines>
  local peak
  peak="$(run_words "$2")" || { echo "$1: $peak"; exit 1; }
  (( peak - plain <= 300 * 1024 )) || { echo "$1: $((peak / 1024)) MB against $((plain / 1024)) MB at a plain start"; exit 1; }
}
fresh_copy
cp "$src_data/words.svg" "$data/words.svg.in" && rm -f "$data/words.svg"
{ sed 's|</svg>||' "$data/words.svg.in"; printf '<g id="huge">'
  for i in $(seq 0 16999); do printf '<rect x="%d" y="%d" width="8" height="8"/>' $((i % 130 * 10)) $((i / 130 * 10)); done
  printf '</g></svg>\n'; } >"$data/words.svg"
lyrics_at 1 huge 8 >>"$data/events.xml"
words_case "a word of 17,000 boxes" 1
# The word fills the world once: one line.
full="$(grep -c "the world has no room" "$work/log" || true)"
[[ "$full" == 1 ]] || { echo "the 17,000-box word printed $full full-world lines, not 1"; exit 1; }
fresh_copy
lyrics_at 200 ember 8 >>"$data/events.xml"
words_case "200 lyric events at one time" 200
fresh_copy
lyrics_at 5000 ember 8 >>"$data/events.xml"
# The timeline keeps its first 5,000 events: its own 58, then 4,942 of these.
words_case "5,000 lyric events at one time" 4942

echo "bad files: every run quit cleanly"
