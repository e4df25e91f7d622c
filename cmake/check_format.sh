#!/bin/sh
# Checks the C++ files of the checkout against .clang-format and names each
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
# Tracked files and new ones git does not ignore (build folders it does). The
# layers check's fixture keeps its include lines as its test reads them.
files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
  grep -v '^tests/layers_fixture/') || {
  echo "no C++ files found (not a git checkout?)" >&2
  exit 1
}
if [ "${1:-}" = "--fix" ]; then
  printf '%s\n' "$files" | xargs "$CLANG_FORMAT" -i
  exit
fi
unformatted=""
for f in $files; do
  "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 ||
    unformatted="$unformatted $f"
done
if [ -n "$unformatted" ]; then
  echo "Not formatted as .clang-format says ($("$CLANG_FORMAT" --version)):"
  for f in $unformatted; do
    echo "  $f"
  done
  echo "make format formats them; clang-format --dry-run FILE shows where."
  exit 1
fi
