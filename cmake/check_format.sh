#!/bin/sh
# Checks the C++ files of the source tree against .clang-format and names each
# file clang-format would change; with --fix it formats them in place.
#   sh cmake/check_format.sh [--fix]
# The style was tuned with clang-format 14 (Debian 12's); another version may
# break some lines otherwise. CLANG_FORMAT names the program to run.
cd "$(dirname "$0")/.." || exit 1
if [ -z "${CLANG_FORMAT:-}" ]; then
  CLANG_FORMAT=clang-format
  if command -v clang-format-14 >/dev/null 2>&1; then
    CLANG_FORMAT=clang-format-14
  fi
fi
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "$CLANG_FORMAT not found (Debian: clang-format)" >&2
  exit 1
fi
# In a git checkout, tracked files and new ones git does not ignore (build
# folders it does); in an unpacked source tarball, which has no .git, the
# C++ files of the tree outside the build folders. The layers check's
# fixture keeps its include lines as its test reads them.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  files=$(find . \( -path './build*' -o -path ./dist -o -path ./.git \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi
files=$(printf '%s\n' "$files" | grep -v '^tests/layers_fixture/') || {
  echo "no C++ files found in $(pwd -P)" >&2
  exit 1
}
# The names of the files clang-format would change.
unformatted() {
  for f in $files; do
    "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
  done
}
left=$(unformatted)
if [ "${1:-}" = "--fix" ]; then
  # clang-format 14 breaks a braced list with comments in two steps: the
  # second pass leaves it as it is.
  for pass in 1 2 3; do
    [ -n "$left" ] || break
    printf '%s\n' "$left" | xargs "$CLANG_FORMAT" -i
    left=$(unformatted)
  done
fi
if [ -n "$left" ]; then
  echo "Not formatted as .clang-format says ($("$CLANG_FORMAT" --version)):"
  printf '  %s\n' $left
  echo "make format formats them; clang-format --dry-run FILE shows where."
  exit 1
fi
