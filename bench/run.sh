#!/bin/sh
# Times kovrel against a plain copy of the file (the copy limit: blocks and
# pipe as kovrel's), cat, iconv and nkf on four generated corpora, and
# against cat on the sample mail (the start-up cost), prints the ratios next
# to their targets with peak memory and kovrel's user time, then runs the
# micro-benchmarks of the line passes and the fused pass.
#   run.sh KOVREL COPY MAKE_CORPUS MICRO_BENCH WORKDIR SAMPLE_MAIL
# BENCH_RUNS (default 20) sets the timed runs of each command on a corpus,
# BENCH_STARTUP_RUNS (default 300) those on the sample mail.
set -eu

kovrel=$1
copy=$2
make_corpus=$3
micro_bench=$4
work=$5
sample=$6
runs=${BENCH_RUNS:-20}
startup_runs=${BENCH_STARTUP_RUNS:-300}
corpora="text mailbox mail-lf mail-crlf"

missing=""
for tool in hyperfine iconv nkf /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "bench: missing:$missing (Debian: apt-get install hyperfine nkf time)" >&2
  exit 1
fi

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

# Peak resident memory in KiB of a command, its output discarded.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }'
}

summary=$work/summary.txt
: >"$summary"
for corpus in $corpora; do
  file=$work/$corpus.txt
  csv=$work/$corpus.csv
  echo
  echo "== $corpus corpus: $file"
  hyperfine -N --output=pipe --warmup 3 --runs "$runs" --export-csv "$csv" \
    -n kovrel "$kovrel $file" \
    -n copy "$copy $file" \
    -n cat "cat $file" \
    -n iconv "iconv -f ISO-2022-JP -t SHIFT_JIS $file" \
    -n nkf "nkf -s $file"
  size=$(wc -c <"$file")
  peak=$(peak_kib "$kovrel" "$file")
  for tool in copy cat iconv nkf; do
    case $tool in
      copy) set -- "$copy" "$file" ;;
      cat) set -- cat "$file" ;;
      iconv) set -- iconv -f ISO-2022-JP -t SHIFT_JIS "$file" ;;
      nkf) set -- nkf -s "$file" ;;
    esac
    echo "peak memory of $tool: $(peak_kib "$@") KiB"
  done
  echo "peak memory of kovrel: $peak KiB (file: $((size / 1024)) KiB)"
  # Median wall times, so that one disturbed run does not move the ratios;
  # user time is hyperfine's mean.
  awk -F, -v corpus="$corpus" -v size="$size" -v peak="$peak" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i }
    NR > 1 {
      median[$1] = $column["median"]
      user[$1] = $column["user"]
    }
    END {
      k = median["kovrel"]
      over = (peak * 1024 - size) / 1048576
      printf "%-10s %11.2f %10.2f %12.1f %10.1f %14.1f %10.3f\n", corpus,
             k / median["copy"], k / median["cat"], median["iconv"] / k,
             median["nkf"] / k, over, user["kovrel"]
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
echo "== ratios (median wall time; kovrel's mean user time)"
format="%-10s %11s %10s %12s %10s %14s %10s\n"
printf "$format" corpus kovrel/copy kovrel/cat iconv/kovrel nkf/kovrel \
  "peak-size MiB" "user s"
cat "$summary"
printf "$format" target "<= 2" "<= 1.5" ">= 3" "well > 1" "<= 16" ""
printf "$format" "mail-crlf" "<= 1.5" "<= 1.5" ">= 3" ">= 10" "" ""
awk '$1 == "mail-lf" { lf = $7 } $1 == "mail-crlf" { crlf = $7 }
  END { printf "kovrel user time, mail-crlf / mail-lf: %.2f (target: <= 1.25)\n",
        crlf / lf }' "$summary"
echo "sample mail, kovrel/cat: $startup (target: <= 1)"

echo
echo "== micro-benchmarks (bytes=...G/s is GB/s, 10^9 bytes a second;"
echo "   fused pass targets: >= 1.5 GB/s with avx2, >= 2.5 GB/s with avx512)"
"$micro_bench"
