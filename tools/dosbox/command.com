#!/usr/bin/env bash
# command.com for kestra: runs a DOS batch file or program in DOSBox, with the current
# folder (the presentation's) as drive C:, and returns when it ends.
#
#   command.com /c NAME [ARGS...]    as kestra starts it for a .BAT screen
#   command.com NAME [ARGS...]       any .BAT, .EXE or .COM name
#
# Put it on PATH under the name command.com (cmake --install does so). Without a display
# DOSBox runs with SDL's dummy video and no sound. KESTRA_DOSBOX names the DOSBox program
# (default: dosbox on PATH); KESTRA_DOS_TIMEOUT, when set, ends DOSBox after that many
# seconds; KESTRA_DOSBOX_CONF adds the lines of a DOSBox configuration file of your own.
set -euo pipefail
me=command.com
# The build writes the suite's version here (the copy in the source tree has none).
version="@PROJECT_VERSION@"
[ "${version#@}" = "$version" ] || version="(source tree)"

usage() {
  echo "Usage: $me [/c] NAME [ARGS...]"
  echo "Runs a DOS program or batch file in DOSBox, with the current folder as drive C:,"
  echo "and returns when it ends. kestra starts it for the .BAT screens of a presentation"
  echo "when its folder is on PATH."
  echo "  --help     show this text"
  echo "  --version  show the version"
  echo "Environment: KESTRA_DOSBOX (the DOSBox program), KESTRA_DOS_TIMEOUT (seconds),"
  echo "KESTRA_DOSBOX_CONF (lines of a DOSBox configuration file of your own)."
}

# Only as the whole command line: a DOS program may well take --help itself.
if [ $# -eq 1 ] && [ "$1" = "--help" ]; then usage; exit 0; fi
if [ $# -eq 1 ] && [ "$1" = "--version" ]; then echo "$me (kestra) $version"; exit 0; fi
[ "${1:-}" = "/c" ] || [ "${1:-}" = "/C" ] && shift
if [ $# -eq 0 ]; then
  usage >&2
  exit 2
fi
dosbox=${KESTRA_DOSBOX:-dosbox}
if ! command -v "$dosbox" >/dev/null; then
  echo "$me: DOSBox is not installed (Debian: apt-get install dosbox)" >&2
  exit 1
fi

# The command line goes into DOSBox's start-up lines: nothing in it may end a line, and
# the folder is mounted in quotes.
line="$*"
folder=$(pwd)
case "$line$folder" in
  *$'\n'* | *$'\r'*) echo "$me: a line end in the command or folder name" >&2; exit 1 ;;
esac
case "$folder" in
  *'"'*) echo "$me: the folder's name holds a quotation mark: $folder" >&2; exit 1 ;;
esac

# A batch file started from DOSBox's start-up lines would not come back to them without
# CALL, and DOSBox would stay open.
first=${1,,}
[ "${first%.bat}" != "$first" ] && line="call $line"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
headless=
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && headless=1
{
  echo "[sdl]"
  echo "fullscreen=false"
  echo "output=surface"
  echo "[dosbox]"
  echo "memsize=16"
  echo "[cpu]"
  echo "cycles=max"
  echo "[render]"
  echo "aspect=true"
  echo "[mixer]"
  [ -n "$headless" ] && echo "nosound=true"
  [ -n "${KESTRA_DOSBOX_CONF:-}" ] && cat "$KESTRA_DOSBOX_CONF"
  echo "[autoexec]"
  echo "mount c \"$folder\""
  echo "c:"
  echo "$line"
  echo "exit"
} >"$work/dosbox.conf"

run=("$dosbox" -conf "$work/dosbox.conf")
[ -n "${KESTRA_DOS_TIMEOUT:-}" ] && run=(timeout "$KESTRA_DOS_TIMEOUT" "${run[@]}")
if [ -n "$headless" ]; then
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" "${run[@]}" >"$work/log" 2>&1 ||
    { status=$?; cat "$work/log" >&2; exit $status; }
else
  "${run[@]}" >"$work/log" 2>&1 || { status=$?; cat "$work/log" >&2; exit $status; }
fi
