#!/bin/sh
# Times the README's three ways of converting a folder of small mails, in
# turn (loop, xargs -n 1, batched xargs), RUNS rounds, and prints each one's
# median and range in seconds. A file of 4 GiB that kovrel refuses is among
# the mails, so every form meets a failure and its status is shown.
#   sh bench/folder.sh [BUILD_DIR]   (N mails, default 10000; RUNS, default 3)
set -eu
build=$(cd "${1:-build}" && pwd)
[ -x "$build/kovrel" ] || { echo "no $build/kovrel: run make first" >&2; exit 1; }
PATH="$build:$PATH"
export PATH
n=${N:-10000}
runs=${RUNS:-3}
sample=$(cd "$(dirname "$0")/.." && pwd)/examples/sample-mail.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# About 1.3 KB each: the sample mail and two more copies of its body.
{ cat "$sample"; sed "1,/^$/d" "$sample"; sed "1,/^$/d" "$sample"; } > mail
i=0
while [ "$i" -lt "$n" ]; do
  cp mail "m$i.eml"
  i=$((i + 1))
done
rm mail
truncate -s 4G huge.eml
echo "$n mails of $(wc -c < m0.eml) bytes and one of 4 GiB, in $work"

loop() {
  for f in *.eml; do
    [ -f "$f" ] || continue
    kovrel "$f" > "${f%.eml}.txt" ||
      echo "kovrel failed on $f: $(cat "${f%.eml}.txt")" >&2
  done
}
one_each() {
  find . -name '*.eml' -type f -print0 |
    xargs -0 -n 1 -P 4 sh -c '
      kovrel "$1" > "${1%.eml}.txt" ||
        { echo "kovrel failed on $1" >&2; exit 1; }' sh
}
batched() {
  find . -name '*.eml' -type f -print0 |
    xargs -0 -n 200 -P 4 sh -c '
      failed=0
      for f; do
        kovrel "$f" > "${f%.eml}.txt" ||
          { echo "kovrel failed on $f" >&2; failed=1; }
      done
      exit $failed' sh
}

now() { date +%s.%N; }
for form in loop one_each batched; do : > "$form.times"; done
round=0
while [ "$round" -lt "$runs" ]; do
  for form in loop one_each batched; do
    rm -f ./*.txt
    start=$(now)
    status=0
    "$form" 2> "$form.err" || status=$?
    end=$(now)
    echo "$start $end" | awk '{ printf "%.2f\n", $2 - $1 }' >> "$form.times"
    echo "$status" > "$form.status"
  done
  round=$((round + 1))
done
for form in loop one_each batched; do
  sort -n "$form.times" | awk -v form="$form" -v status="$(cat "$form.status")" \
    -v failed="$(grep -c 'kovrel failed' "$form.err")" '
    { t[NR] = $1 }
    END { printf "%-9s median %6.2f s  range %6.2f - %6.2f s  status %s, %s failure(s) named\n",
                 form, t[int((NR + 1) / 2)], t[1], t[NR], status, failed }'
done
