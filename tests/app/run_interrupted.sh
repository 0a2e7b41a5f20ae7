#!/usr/bin/env bash
# scripts/run without a display, ended by signals as a terminal and a service manager send them:
# Ctrl+C (SIGINT to the whole foreground process group), Ctrl+C twice 50 ms apart, SIGTERM to the
# group, and SIGTERM to the program every 10 ms until it is gone (signals all through its exit). Each
# time the program exits through its normal path while its X server is still there, with status 0,
# a whole "app_settings.xml" and the user defaults written. Runs on a copy of the bundle.
set -euo pipefail
root="$1"
app="$2"
work="$(mktemp -d)"
group=""
cleanup() {
  [[ -n "$group" ]] && kill -KILL -- "-$group" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/bin"
cp "$app" "$work/bin/"
cp -r "$(dirname "$app")/../Resources" "$work/Resources"
log="$work/log"
settings="$work/Resources/app_settings.xml"
defaults="$work/config/kelvory/user-defaults.conf"

# interrupt <what> <how>: how = int | int-twice | term | term-until-gone
interrupt() {
  local what="$1" how="$2"
  rm -f "$settings" "$defaults"
  : >"$log" # here: scripts/run's redirection can come after the first look at the log
  # Its own process group, as a terminal gives a foreground job.
  env -u DISPLAY XDG_CONFIG_HOME="$work/config" KELVORY_APP="$work/bin/kelvory" setsid "$root/scripts/run" \
    >>"$log" 2>&1 &
  group=$!
  # The scene list is the last thing set up: after its line the program runs its frames. A loaded
  # machine may take long to get there; the deadline is generous and failing it is a failure.
  local deadline=$((SECONDS + 180))
  until grep -q "Audio Type Changed" "$log"; do
    kill -0 "$group" 2>/dev/null || { echo "$what: scripts/run ended during start-up"; cat "$log"; exit 1; }
    ((SECONDS < deadline)) || { echo "$what: not set up after 180 s"; cat "$log"; exit 1; }
    sleep 0.1
  done
  if ! grep -q "run: no display found; running Kelvory on a private Xvfb, display :[0-9]" "$log"; then
    echo "$what: scripts/run did not say which display it started"; cat "$log"; exit 1
  fi
  case "$how" in
    int) kill -INT -- "-$group" ;;
    int-twice) kill -INT -- "-$group"; sleep 0.05; kill -INT -- "-$group" ;;
    term) kill -TERM -- "-$group" ;;
    term-until-gone)
      local program
      program="$(pgrep -g "$group" -x kelvory)" || { echo "$what: no program in the group"; exit 1; }
      deadline=$((SECONDS + 60))
      while kill -TERM "$program" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.01; done
      ;;
  esac
  deadline=$((SECONDS + 60))
  while kill -0 "$group" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "$what: still running 60 s after the signal"; cat "$log"; exit 1; }
    sleep 0.1
  done
  local status=0
  wait "$group" || status=$?
  group=""
  local fail=""
  [[ $status -eq 0 ]] || fail="exit status $status"
  grep -q "Kelvory :: exit() \*\{33\} " "$log" || fail="${fail:+$fail; }exit() did not run"
  # Written last, through a file beside it that is renamed when complete.
  { grep -q "<window" "$settings" && grep -q 'name="bUseLiveAudio"' "$settings"; } 2>/dev/null ||
    fail="${fail:+$fail; }no whole app_settings.xml"
  [[ -z "$(find "$work/Resources" -name 'app_settings.xml?*')" ]] || fail="${fail:+$fail; }a save was cut short"
  grep -q "UD_B_KV_UseLiveAudioInput=" "$defaults" 2>/dev/null || fail="${fail:+$fail; }no user defaults"
  if [[ -n "$fail" ]]; then
    echo "$what: $fail"; cat "$log"; exit 1
  fi
  echo "$what: status 0, app_settings.xml and the user defaults written"
}

interrupt "Ctrl+C" int
interrupt "Ctrl+C twice" int-twice
interrupt "SIGTERM to the group" term
interrupt "SIGTERM until the program is gone" term-until-gone
