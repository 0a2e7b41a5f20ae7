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
  sleep 1  # let it run some frames
  local geometry; geometry="$(xdotool getwindowgeometry "$win")"
  if ! grep -q "Geometry: 1400x868" <<<"$geometry"; then
    echo "unexpected window: $geometry"; kill "$pid"; return 1
  fi
  local focused=""
  for _ in $(seq 1 50); do
    if xdotool windowfocus "$win" 2>/dev/null; then focused=1; break; fi
    sleep 0.1
  done
  [[ -n "$focused" ]] || { echo "could not focus the window"; kill "$pid"; return 1; }
  xdotool key --clearmodifiers Escape
  local status=0
  # Sanitizer builds load the scenes and check for leaks at exit: give the exit a minute.
  for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "did not quit on Escape"; kill -9 "$pid"; cat "$log"; return 1; fi
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then echo "exit status $status"; cat "$log"; return 1; fi
  if ! grep -q "Kelvory :: exit() \*\{33\} " "$log"; then echo "exit() did not run"; cat "$log"; return 1; fi
  rm -f "$log"
}

run_once
run_once
echo "started, ran and quit twice"
