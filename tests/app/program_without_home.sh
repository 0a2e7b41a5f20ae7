#!/usr/bin/env bash
# The program started without HOME and XDG_CONFIG_HOME, as a user the user database does not know:
# it runs, ends with 0 on SIGTERM, says once that the user defaults are not written, and writes
# nothing into the folder it was started from.
set -euo pipefail
: "${DISPLAY:?needs a display (run it under tests/support/with-xvfb)}"
app="$1"
work="$(mktemp -d /tmp/kelvory-no-home-XXXXXX)"
pid=""
cleanup() { [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null | tail -40; exit 1; }

mkdir -p "$work/bundle/bin" "$work/here"
cp "$app" "$work/bundle/bin/kelvory"
cp -r "$(dirname "$app")/../Resources" "$work/bundle/Resources"
chmod -R a+rwX "$work"
# A user id no entry of the user database has (the test runs as root; otherwise as itself, whose
# entry then names the home folder and only the current folder is checked).
as_user=()
if [[ $(id -u) -eq 0 ]] && ! getent passwd 54321 >/dev/null; then
  as_user=(setpriv --reuid=54321 --regid=54321 --clear-groups)
fi
cd "$work/here"
env -u HOME -u XDG_CONFIG_HOME PULSE_SERVER="unix:$work/none" "${as_user[@]}" "$work/bundle/bin/kelvory" \
  >"$work/log" 2>&1 &
pid=$!
deadline=$((SECONDS + 180))
until grep -q "Audio Type Changed" "$work/log"; do
  ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null || fail "the program did not start"
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
[[ -z "$(ls -A "$work/here")" ]] || fail "written into the current folder: $(ls -A "$work/here")"
if ((${#as_user[@]})); then
  lines="$(grep -c "the user defaults are not written" "$work/log" || true)"
  [[ "$lines" -eq 1 ]] || fail "expected one line saying the user defaults are not written, got $lines"
fi
echo "without a home folder nothing is written where the program was started"
