#!/bin/sh
# Wine converts file names beyond ASCII only under a locale that exists, and
# the Windows tests run under en_US.UTF-8 and ja_JP.UTF-8. When the system
# lacks either, both are built into DIR, which wine-run then names in
# LOCPATH; no root is needed. Without the locale sources (Debian: locales)
# this stops with one line that says how to add them.
#   windows_locales.sh DIR
dir=$1
locales="en_US ja_JP"

missing=""
for name in $locales; do
  locale -a 2>/dev/null | grep -qix "$name\.utf-\{0,1\}8" || missing="$missing $name.UTF-8"
done
if [ -z "$missing" ]; then
  rm -rf "$dir"
  exit 0
fi

# LOCPATH hides the system's locales, so the folder holds both.
failed=""
built=""
for name in $locales; do
  [ -f "$dir/$name.UTF-8/LC_CTYPE" ] && continue
  built="$built $name.UTF-8"
  mkdir -p "$dir"
  localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" >/dev/null 2>&1
  # localedef exits with 1 after mere warnings: the files tell.
  [ -f "$dir/$name.UTF-8/LC_CTYPE" ] || failed="$failed $name"
done
if [ -n "$failed" ]; then
  rm -rf "$dir"
  commands=""
  for locale in $missing; do
    name=${locale%.UTF-8}
    commands="$commands && localedef -i $name -f UTF-8 $locale"
  done
  echo "make test-windows: missing locale(s)$missing, which wine needs; add as root: apt-get install locales$commands" >&2
  exit 1
fi
if [ -n "$built" ]; then
  echo "make test-windows: the system lacks$missing; built$built in $dir"
fi
