#!/usr/bin/env bash
# Starts the program twice; each time waits for its 1400 x 868 window, presses Escape and expects
# a clean exit (status 0, the exit line on standard error).
set -euo pipefail
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
# A copy of the bundle: the program writes its settings into its data folder.
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
mkdir "$bundle/bin"
cp "$1" "$bundle/bin/"
cp -r "$(dirname "$1")/../Resources" "$bundle/Resources"
app="$bundle/bin/$(basename "$1")"

run_once() {
  local log; log="$(mktemp)"
  if [[ -n "${KELVORY_PRELOAD:-}" ]]; then
    LD_PRELOAD="$KELVORY_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
      "$app" >"$log" 2>&1 &
  else
    "$app" >"$log" 2>&1 &
  fi
  local pid=$!
  local win=""
  for _ in $(seq 1 300); do
    win="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$win" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$win" ]]; then
    echo "no window appeared"; cat "$log"; kill "$pid" 2>/dev/null || true; return 1
  fi
  # The window may show before it has its size; then setup ends with the scene list.
  local geometry="" deadline=$((SECONDS + 180))
  until grep -q "Geometry: 1400x868" <<<"$geometry" && grep -q "Audio Type Changed" "$log"; do
    if ((SECONDS >= deadline)) || ! kill -0 "$pid" 2>/dev/null; then
      echo "no 1400 x 868 window running its frames: $geometry"; kill "$pid" 2>/dev/null || true; cat "$log"; return 1
    fi
    sleep 0.1
    geometry="$(xdotool getwindowgeometry "$win" 2>/dev/null || true)"
  done
  # A key pressed while the window is not yet focused on a loaded machine is lost; Escape only ever
  # quits, so it is pressed again every 10 s until the program ends. Sanitizer builds load the
  # scenes and check for leaks at exit: the deadline is generous.
  local status=0 next=0
  deadline=$((SECONDS + 240))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
    if ((SECONDS >= next)); then
      { xdotool windowfocus "$win" && xdotool key --clearmodifiers Escape; } 2>/dev/null || true
      next=$((SECONDS + 10))
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "did not quit on Escape"; kill -9 "$pid"; cat "$log"; return 1; fi
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then echo "exit status $status"; cat "$log"; return 1; fi
  if ! grep -q "Kelvory :: exit() \*\{33\} " "$log"; then echo "exit() did not run"; cat "$log"; return 1; fi
  rm -f "$log"
}

run_once
run_once
echo "started, ran and quit twice"
