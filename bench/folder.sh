#!/bin/sh
# Times the README's ways of converting a folder of small mails, in turn,
# RUNS rounds: the loop under dash and under bash, xargs -n 1, and xargs
# with batches of 200 files, 4 at a time and one per core. Prints each
# one's median and range in seconds, with the shell and the cores. A file
# of 4 GiB that kovrel refuses is among the mails, and a directory named
# like one: each form must name the file, leave no output of it, skip the
# directory and end with a status other than 0.
#   sh bench/folder.sh [BUILD_DIR]   (N mails, default 10000; RUNS, default 3)
set -eu
build=$(cd "${1:-build}" && pwd)
[ -x "$build/kovrel" ] || { echo "no $build/kovrel: run make first" >&2; exit 1; }
PATH="$build:$PATH"
export PATH
n=${N:-10000}
runs=${RUNS:-3}
cores=$(nproc)
sample=$(cd "$(dirname "$0")/.." && pwd)/examples/sample-mail.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/mails" "$work/recipes"
cd "$work/mails"
# About 1.3 KB each: the sample mail and two more copies of its body.
{ cat "$sample"; sed "1,/^$/d" "$sample"; sed "1,/^$/d" "$sample"; } > ../mail
i=0
while [ "$i" -lt "$n" ]; do
  cp ../mail "m$i.eml"
  i=$((i + 1))
done
truncate -s 4G huge.eml
mkdir dir.eml

# The recipes as README.md prints them.
cat > ../recipes/loop <<'RECIPE'
failed=0
for f in *.eml; do
  [ -f "$f" ] || continue
  if ! kovrel "$f" > "${f%.eml}.txt"; then
    echo "kovrel failed on $f: $(cat "${f%.eml}.txt")" >&2
    rm -f "${f%.eml}.txt"
    failed=1
  fi
done
[ "$failed" -eq 0 ]
RECIPE
cat > ../recipes/each <<'RECIPE'
find . -name '*.eml' -type f -print0 |
  xargs -0 -n 1 -P 4 sh -c '
    kovrel "$1" > "${1%.eml}.txt" ||
      { echo "kovrel failed on $1" >&2; rm -f "${1%.eml}.txt"; exit 1; }' sh
RECIPE
batched() {
  cat <<RECIPE
find . -name '*.eml' -type f -print0 |
  xargs -0 -n 200 -P $1 sh -c '
    failed=0
    for f; do
      kovrel "\$f" > "\${f%.eml}.txt" ||
        { echo "kovrel failed on \$f" >&2; rm -f "\${f%.eml}.txt"; failed=1; }
    done
    exit \$failed' sh
RECIPE
}
batched 4 > ../recipes/batched4
batched '"$(nproc)"' > ../recipes/batchedn

# name, shell of the recipe, recipe, what runs at a time
forms="loop-dash:dash:loop:1 loop-bash:bash:loop:1 each:dash:each:4
batched-4:dash:batched4:4 batched-nproc:dash:batchedn:$cores"
echo "$n mails of $(wc -c < m0.eml) bytes, one of 4 GiB and a directory, in $work;"
echo "$cores cores; dash is $(readlink -f "$(command -v sh)"), the xargs forms' inner shells are sh"
for form in $forms; do : > "../${form%%:*}.times"; done
round=0
while [ "$round" -lt "$runs" ]; do
  for form in $forms; do
    name=${form%%:*}
    rest=${form#*:}
    shell=${rest%%:*}
    rest=${rest#*:}
    recipe=${rest%%:*}
    rm -f ./*.txt
    start=$(date +%s.%N)
    status=0
    "$shell" "../recipes/$recipe" 2> "../$name.err" || status=$?
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.2f\n", $2 - $1 }' >> "../$name.times"
    left=no
    [ ! -e huge.txt ] || left=yes
    [ ! -e dir.txt ] || left="$left, dir.txt"
    echo "status $status, $(grep -c 'kovrel failed' "../$name.err") failure(s) named, output of the failed file left: $left, $(ls ./*.txt | wc -l) outputs" > "../$name.result"
  done
  round=$((round + 1))
done
for form in $forms; do
  name=${form%%:*}
  rest=${form#*:}
  shell=${rest%%:*}
  at_once=${form##*:}
  sort -n "../$name.times" | awk -v form="$name" -v shell="$shell" -v at_once="$at_once" \
    -v result="$(cat "../$name.result")" '
    { t[NR] = $1 }
    END { printf "%-13s %s, %2s at a time: median %6.2f s  range %6.2f - %6.2f s  (%s)\n",
                 form, shell, at_once, t[int((NR + 1) / 2)], t[1], t[NR], result }'
done
