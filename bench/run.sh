#!/bin/sh
# Times kovrel against cat (the cost of copying the file), iconv and nkf on
# two generated corpora, and against cat on the sample mail (the start-up
# cost), prints the ratios next to their targets with peak memory, then
# runs the micro-benchmarks of the line passes and the fused pass.
#   run.sh KOVREL MAKE_CORPUS MICRO_BENCH WORKDIR SAMPLE_MAIL
# BENCH_RUNS (default 20) sets the timed runs of each command on a corpus,
# BENCH_STARTUP_RUNS (default 300) those on the sample mail.
set -eu

kovrel=$1
make_corpus=$2
micro_bench=$3
work=$4
sample=$5
runs=${BENCH_RUNS:-20}
startup_runs=${BENCH_STARTUP_RUNS:-300}

missing=""
for tool in hyperfine iconv nkf /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "bench: missing:$missing (Debian: apt-get install hyperfine nkf time)" >&2
  exit 1
fi

mkdir -p "$work"
for corpus in text mailbox; do
  file=$work/$corpus.txt
  # The generator is deterministic: a corpus newer than it is up to date.
  if [ ! -f "$file" ] || [ "$make_corpus" -nt "$file" ]; then
    echo "bench: generating $file"
    "$make_corpus" "$corpus" "$file.tmp"
    mv "$file.tmp" "$file"
  fi
done

# Peak resident memory in KiB of a command, its output discarded.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }'
}

summary=$work/summary.txt
: >"$summary"
for corpus in text mailbox; do
  file=$work/$corpus.txt
  csv=$work/$corpus.csv
  echo
  echo "== $corpus corpus: $file"
  hyperfine -N --output=pipe --warmup 3 --runs "$runs" --export-csv "$csv" \
    -n kovrel "$kovrel $file" \
    -n cat "cat $file" \
    -n iconv "iconv -f ISO-2022-JP -t SHIFT_JIS $file" \
    -n nkf "nkf -s $file"
  size=$(wc -c <"$file")
  peak=$(peak_kib "$kovrel" "$file")
  for tool in cat iconv nkf; do
    case $tool in
      cat) set -- cat "$file" ;;
      iconv) set -- iconv -f ISO-2022-JP -t SHIFT_JIS "$file" ;;
      nkf) set -- nkf -s "$file" ;;
    esac
    echo "peak memory of $tool: $(peak_kib "$@") KiB"
  done
  echo "peak memory of kovrel: $peak KiB (file: $((size / 1024)) KiB)"
  # Median times, so that one disturbed run does not move the ratios.
  awk -F, -v corpus="$corpus" -v size="$size" -v peak="$peak" '
    NR > 1 { median[$1] = $4 }
    END {
      k = median["kovrel"]
      over = (peak * 1024 - size) / 1048576
      printf "%-8s %10.2f %12.1f %10.1f %14.1f\n", corpus,
             k / median["cat"], median["iconv"] / k, median["nkf"] / k, over
    }' "$csv" >>"$summary"
done

echo
echo "== start-up: the sample mail, $sample"
startup_csv=$work/startup.csv
hyperfine -N --output=pipe --warmup 20 --runs "$startup_runs" \
  --export-csv "$startup_csv" \
  -n kovrel "$kovrel $sample" \
  -n cat "cat $sample"
startup=$(awk -F, 'NR > 1 { median[$1] = $4 }
  END { printf "%.2f (%.0f us against %.0f us)", median["kovrel"] / median["cat"],
        median["kovrel"] * 1e6, median["cat"] * 1e6 }' "$startup_csv")

echo
echo "== ratios (median wall time)"
printf "%-8s %10s %12s %10s %14s\n" corpus kovrel/cat iconv/kovrel nkf/kovrel "peak-size MiB"
cat "$summary"
printf "%-8s %10s %12s %10s %14s\n" target "<= 1.5" ">= 3" "well > 1" "<= 16"
echo "sample mail, kovrel/cat: $startup (target: <= 1)"

echo
echo "== micro-benchmarks"
"$micro_bench"
