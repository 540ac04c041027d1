#!/bin/sh
# Starts an installed Zendri: the window or zendri-cli, after the name this
# script is installed under. Zendri keeps Config.ini in its program folder,
# and the installed one (/usr/lib/zendri) is not writable; so unless
# ZENDRI_HOME names a folder, each user gets a program folder of their own,
# ~/.local/share/zendri, made at the first start with the bundled patches
# and the read-me copied into it.
set -eu
self=$(readlink -f "$0")
lib=$(dirname "$self")/../lib/zendri
program=$lib/$(basename "$self")

if [ -z "${ZENDRI_HOME:-}" ] && [ -n "${HOME:-}" ]; then
  case "${XDG_DATA_HOME:-}" in
    /*) data=$XDG_DATA_HOME ;;
    *) data=$HOME/.local/share ;;
  esac
  ZENDRI_HOME=$data/zendri
  export ZENDRI_HOME
  # Setting up the folder must never keep the program from starting: a
  # folder that cannot be made or filled is reported by the program itself.
  if mkdir -p "$ZENDRI_HOME" 2>/dev/null; then
    for patch in "$lib"/*.ini; do
      [ -f "$patch" ] || continue
      # A patch already there is the user's own copy and is left alone.
      [ -e "$ZENDRI_HOME/${patch##*/}" ] ||
        cp "$patch" "$ZENDRI_HOME/" 2>/dev/null || true
    done
    # The read-me is refreshed: it describes the version installed.
    cmp -s "$lib/read me.txt" "$ZENDRI_HOME/read me.txt" 2>/dev/null ||
      cp "$lib/read me.txt" "$ZENDRI_HOME/" 2>/dev/null || true
  fi
fi
exec "$program" "$@"
