#!/bin/sh
# Runs a command in a session bus of its own, with a fresh keyring unlocked
# the way scripts/test unlocks the shared one. For tests that lock the
# keyring: the shared one must stay open for the tests running beside them.
set -e
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/share" "$dir/config" "$dir/cache"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_DATA_HOME="$dir/share" XDG_CONFIG_HOME="$dir/config"
export XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime"
export VELMORA_OWN_KEYRING=1
# The bus starts the keyring's unlock prompt without a display, so a locked
# keyring refuses at once instead of waiting for someone to type; the test
# itself gets the display back.
export VELMORA_DISPLAY="${DISPLAY:-}"
unset DISPLAY
dbus-run-session -- sh -c '
  echo velmora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  DISPLAY="$VELMORA_DISPLAY" exec "$@"' sh "$@"
