#!/bin/sh
# Builds the release of HEAD (make release) twice, from two clones in folders
# of different names and depths, one after the other, the second under
# another umask and time zone, and compares dist/ byte for byte. A
# difference names the file that differs. Run from the source folder; the
# clones are of the commit, not of the working tree.
set -eu
commit=$(git rev-parse HEAD)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
first=$scratch/a
second=$scratch/other/kovrel-second-clone
mkdir "$scratch/other"

# $1: the clone's folder, $2: the umask of the clone and the build, $3:
# the time zone.
release_in() {
  if ! (umask "$2" &&
        git clone -q --no-checkout "$PWD" "$1" &&
        git -C "$1" checkout -q --detach "$commit" &&
        cd "$1" && TZ=$3 make release) > "$1.log" 2>&1; then
    tail -n 40 "$1.log" >&2
    echo "reproducible_release: make release failed in $1 (above)" >&2
    exit 1
  fi
}

release_in "$first" 022 UTC
# Entry times of one second (tar) or two (zip): well apart.
sleep 3
release_in "$second" 077 Asia/Tokyo

failed=0
(cd "$first/dist" && ls) > "$scratch/first-files"
(cd "$second/dist" && ls) > "$scratch/second-files"
if ! cmp -s "$scratch/first-files" "$scratch/second-files"; then
  diff "$scratch/first-files" "$scratch/second-files" >&2 || true
  echo "reproducible_release: the two dist/ folders hold other files (above)" >&2
  failed=1
fi
while read -r name; do
  if [ -f "$second/dist/$name" ] && ! cmp -s "$first/dist/$name" "$second/dist/$name"; then
    echo "reproducible_release: $name differs between the two builds" >&2
    failed=1
  fi
done < "$scratch/first-files"
(cd "$first/dist" && sha256sum -c --quiet SHA256SUMS) ||
  { echo "reproducible_release: sha256sum -c SHA256SUMS fails" >&2; failed=1; }
if [ "$failed" -eq 0 ]; then
  echo "reproducible_release: two builds of $(git rev-parse --short HEAD) gave the same bytes:"
  cat "$first/dist/SHA256SUMS"
fi
exit "$failed"
