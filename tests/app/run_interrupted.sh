#!/usr/bin/env bash
# scripts/run without a display, interrupted as a terminal's Ctrl+C does it (SIGINT to the whole
# foreground process group): the program exits through its normal path while its X server is still
# there, with status 0 and a written "app_settings.xml". Runs on a copy of the bundle.
set -euo pipefail
root="$1"
app="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp "$app" "$work/bin/"
cp -r "$(dirname "$app")/../Resources" "$work/Resources"
rm -f "$work/Resources/app_settings.xml"
log="$work/log"

# Its own process group, as a terminal gives a foreground job.
env -u DISPLAY KELVORY_APP="$work/bin/kelvory" setsid "$root/scripts/run" >"$log" 2>&1 &
group=$!
# The scene list is the last thing set up: after its line the program runs its frames. A loaded
# machine may take long to get there; the deadline is generous and failing it is a failure.
deadline=$((SECONDS + 180))
until grep -q "Audio Type Changed" "$log"; do
  kill -0 "$group" 2>/dev/null || { echo "scripts/run ended during start-up"; cat "$log"; exit 1; }
  ((SECONDS < deadline)) || { echo "not set up after 180 s"; kill -KILL -- "-$group"; cat "$log"; exit 1; }
  sleep 0.1
done
if ! grep -q "run: no display found; running Kelvory on a private Xvfb, display :[0-9]" "$log"; then
  echo "scripts/run did not say which display it started"; cat "$log"; exit 1
fi
kill -INT -- "-$group"
status=0
for _ in $(seq 1 600); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$group" 2>/dev/null; then
  echo "still running 60 s after Ctrl+C"; kill -KILL -- "-$group"; cat "$log"; exit 1
fi
wait "$group" || status=$?
fail=""
[[ $status -eq 0 ]] || fail="exit status $status"
grep -q "Kelvory :: exit() \*\{33\} " "$log" || fail="${fail:+$fail; }exit() did not run"
[[ -s "$work/Resources/app_settings.xml" ]] || fail="${fail:+$fail; }no app_settings.xml"
if [[ -n "$fail" ]]; then
  echo "$fail"; cat "$log"; exit 1
fi
echo "Ctrl+C: status 0, app_settings.xml written"
