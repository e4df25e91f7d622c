#!/bin/sh
# Times kovrel against a plain copy of the file (the copy limit: blocks and
# pipe as kovrel's), cat, iconv and nkf on four generated corpora, and
# against cat on the sample mail (the start-up cost), each pair of commands
# run in turn, A B A B ..., by the paired runner; shows where one run's time
# goes (kovrel's load, conversion and writes beside the copy's reads and
# writes) and what a fresh image costs after a pause; then runs the
# micro-benchmarks of the line passes and the fused pass. The tables come
# out as Markdown rows, ready for the README and doc/speed.md.
#   run.sh KOVREL COPY MAKE_CORPUS MICRO_BENCH PAIRED SPLIT WORKDIR SAMPLE_MAIL
# BENCH_RUNS (default 10) sets the pairs of runs of each comparison on a
# corpus, BENCH_STARTUP_RUNS (default 300) those on the sample mail.
# BENCH_BASELINE names another kovrel (an earlier build) to set beside this
# one on the sample mail and the corpora. BENCH_MICRO=0 leaves out the
# micro-benchmarks.
set -eu

kovrel=$1
copy=$2
make_corpus=$3
micro_bench=$4
paired=$5
split=$6
work=$7
sample=$8
runs=${BENCH_RUNS:-10}
startup_runs=${BENCH_STARTUP_RUNS:-300}
baseline=${BENCH_BASELINE:-}
corpora="text mailbox mail-lf mail-crlf"

missing=""
for tool in iconv nkf; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "bench: missing:$missing (Debian: apt-get install libc-bin nkf)" >&2
  exit 1
fi
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "bench: BENCH_BASELINE=$baseline is no program" >&2
  exit 1
fi

started=$(date +%s)
mkdir -p "$work"
for corpus in $corpora; do
  file=$work/$corpus.txt
  # The generator is deterministic: a corpus newer than it is up to date.
  if [ ! -f "$file" ] || [ "$make_corpus" -nt "$file" ]; then
    echo "bench: generating $file"
    "$make_corpus" "$corpus" "$file.tmp"
    mv "$file.tmp" "$file"
  fi
done

# $(pair RUNS WARMUP A... -- B...): the paired runner's line of figures, in
# the order of `paired --fields`: 1-3 wall ratio A/B median, min, max; 4-6
# the same of user time; 7-8 median wall ms of A, B; 9-10 user ms; 11-12
# system ms; 13-14 peak KiB.
pair() {
  "$paired" "$@"
}

# "median (min – max)" of a pair's ratio whose median is field $1.
ratio() {
  echo "$2" | awk -v f="$1" '{ printf "%.2f (%.2f – %.2f)", $f, $(f + 1), $(f + 2) }'
}

# Median of column $1 of file $2.
median_of() {
  sort -n -k "$1,$1" "$2" | awk -v f="$1" '{ v[NR] = $f }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rows=$work/rows.md
splits=$work/split-rows.md
: >"$rows"
: >"$splits"
rm -f "$work/baseline-rows.md"
for corpus in $corpora; do
  file=$work/$corpus.txt
  size=$(wc -c <"$file")
  echo "bench: $corpus ($size bytes), $runs pairs of runs against each tool"
  to_copy=$(pair "$runs" 2 "$kovrel" "$file" -- "$copy" "$file")
  to_cat=$(pair "$runs" 2 "$kovrel" "$file" -- cat "$file")
  iconv_to=$(pair "$runs" 1 iconv -f ISO-2022-JP -t SHIFT_JIS "$file" -- "$kovrel" "$file")
  nkf_to=$(pair "$runs" 1 nkf -s "$file" -- "$kovrel" "$file")
  # kovrel's figures from its pairs with the copy, the closest in time to
  # each other.
  echo "$to_copy" | awk -v corpus="$corpus" -v size="$size" \
    -v copy="$(ratio 1 "$to_copy")" -v cat="$(ratio 1 "$to_cat")" \
    -v iconv="$(ratio 1 "$iconv_to")" -v nkf="$(ratio 1 "$nkf_to")" '{
      printf "| %-9s | %s | %s | %s | %s | %.1f MiB | %.0f ms | %.2f ns |\n",
             corpus, copy, cat, iconv, nkf, ($13 * 1024 - size) / 1048576,
             $9, $9 * 1e6 / size
    }' >>"$rows"
  if [ -n "$baseline" ]; then
    to_baseline=$(pair "$runs" 2 "$kovrel" "$file" -- "$baseline" "$file")
    echo "| $corpus | $(ratio 1 "$to_baseline") | $(ratio 4 "$to_baseline") |" \
      >>"$work/baseline-rows.md"
  fi

  # One run's parts: kovrel's steps timed inside it (the split program),
  # next to the copy's reads and writes, in pairs as above.
  rm -f "$work/$corpus.split" "$work/$corpus.copy"
  walls=$(pair "$runs" 0 "$split" "$file" "$work/$corpus.split" -- \
    "$copy" "$file" "$work/$corpus.copy" | awk '{ print $7, $8 }')
  load=$(median_of 1 "$work/$corpus.split")
  convert=$(median_of 2 "$work/$corpus.split")
  writes=$(median_of 3 "$work/$corpus.split")
  reads=$(median_of 1 "$work/$corpus.copy")
  copy_writes=$(median_of 2 "$work/$corpus.copy")
  # The rest of a run's wall time is the process's start and exit (the
  # exit gives the image's pages back).
  echo "$walls" | awk -v corpus="$corpus" -v l="$load" -v c="$convert" \
    -v w="$writes" -v r="$reads" -v cw="$copy_writes" '{
      printf "| %-9s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n",
             corpus, l, c, w, $1 - l - c - w, $1, r, cw, $2 - r - cw, $2
    }' >>"$splits"
done

# User time per input byte, mail-crlf against text, in pairs of runs.
text=$work/text.txt
crlf=$work/mail-crlf.txt
per_byte=$(pair "$runs" 1 "$kovrel" "$crlf" -- "$kovrel" "$text")
per_byte=$(echo "$per_byte" | awk -v a="$(wc -c <"$crlf")" -v b="$(wc -c <"$text")" '{
    s = b / a
    printf "%.2f (%.2f – %.2f)", $4 * s, $5 * s, $6 * s }')

# What a fresh 100 MB image costs: the load of a run just after another
# run, and after a pause with nothing running (a virtual machine may hand
# the freed memory back to its host meanwhile).
pauses="0 1 5"
for pause in $pauses; do
  rm -f "$work/pause-$pause.split"
done
echo "bench: a fresh image after a pause of $pauses s, 5 times each"
for round in 1 2 3 4 5; do
  for pause in $pauses; do
    "$split" "$text" /dev/null >/dev/null
    sleep "$pause"
    "$split" "$text" "$work/pause-$pause.split" >/dev/null
  done
done

echo "bench: the sample mail, $startup_runs pairs of runs"
startup=$(pair "$startup_runs" 20 "$kovrel" "$sample" -- cat "$sample")
startup_row="| this build | $(ratio 1 "$startup") | $(echo "$startup" |
  awk '{ printf "%.0f µs | %.0f µs", $7 * 1000, $8 * 1000 }') |"
if [ -n "$baseline" ]; then
  before=$(pair "$startup_runs" 20 "$baseline" "$sample" -- cat "$sample")
  head_to_head=$(pair "$startup_runs" 20 "$kovrel" "$sample" -- "$baseline" "$sample")
fi

echo
echo "== kovrel against each tool: paired runs, the median of the run-by-run"
echo "   wall time ratios (minimum – maximum); kovrel's median user time"
echo "| corpus    | kovrel / copy | kovrel / cat | iconv / kovrel | nkf / kovrel | peak memory − file size | kovrel user time | user time per byte |"
echo "|-----------|--------------:|-------------:|---------------:|-------------:|------------------------:|-----------------:|-------------------:|"
cat "$rows"
echo "mail-crlf user time per byte / text's: $per_byte (paired; goal ≤ 1.1)"
echo
echo "== where one run's time goes, ms (medians of $runs runs; kovrel's"
echo "   parts timed inside it, beside the copy's reads and writes; the rest"
echo "   of the median wall time is start and exit)"
echo "| corpus    | load | conversion | writes | start, exit | kovrel in all | copy: reads | writes | start, exit | copy in all |"
echo "|-----------|-----:|-----------:|-------:|------------:|--------------:|------------:|-------:|------------:|------------:|"
cat "$splits"
echo
echo "== a fresh image of the text corpus: the load, ms, median (minimum –"
echo "   maximum) of 5 runs, each just after a run of its own"
printf "| pause before the run |"
for pause in $pauses; do printf " %s s |" "$pause"; done
echo
printf "|---|"
for pause in $pauses; do printf -- "---:|"; done
echo
printf "| load |"
for pause in $pauses; do
  printf " %s |" "$(sort -n "$work/pause-$pause.split" | awk '{ v[NR] = $1 }
    END { printf "%.0f (%.0f – %.0f)", v[(NR + 1) / 2], v[1], v[NR] }')"
done
echo
echo
echo "== start-up on the sample mail ($startup_runs pairs of runs)"
echo "| program | kovrel / cat | kovrel | cat |"
echo "|---------|-------------:|-------:|----:|"
echo "$startup_row"
if [ -n "$baseline" ]; then
  echo "| $baseline | $(ratio 1 "$before") | $(echo "$before" |
    awk '{ printf "%.0f µs | %.0f µs", $7 * 1000, $8 * 1000 }') |"
  echo "this build / $baseline on the sample mail: $(ratio 1 "$head_to_head")"
  echo
  echo "== this build / $baseline, paired: wall time, user time"
  echo "| corpus | wall | user |"
  echo "|--------|-----:|-----:|"
  cat "$work/baseline-rows.md"
  rm -f "$work/baseline-rows.md"
fi

if [ "${BENCH_MICRO:-1}" != 0 ]; then
  echo
  echo "== micro-benchmarks (bytes=...G/s is GB/s, 10^9 bytes a second;"
  echo "   fused pass goals: >= 3 GB/s with avx2, >= 6 GB/s with avx512)"
  "$micro_bench"
fi
echo
echo "bench: $(($(date +%s) - started)) s in all"
