#!/bin/sh
# make release: the packages of the commit checked out, built afresh in
# build-release/, and a source tarball of the commit, into dist/ with their
# SHA256SUMS. Nothing in them depends on where or when they are built:
# times come from the commit (SOURCE_DATE_EPOCH), build paths are mapped out
# of the programs (cmake/reproducible.cmake), and the umask, time zone
# (a zip entry's time is local time), locale, generator and compiler
# settings are fixed here.
# tests/reproducible_release.sh checks this.
set -eu
cd "$(dirname "$0")/.."

fail() {
  echo "make release: $*" >&2
  exit 1
}
git rev-parse --verify -q HEAD > /dev/null ||
  fail "needs a git checkout with a commit"
git diff --quiet HEAD -- ||
  fail "the tree differs from the commit (git status): the release is of the commit"
for compiler in i686-w64-mingw32-g++-posix aarch64-linux-gnu-g++; do
  command -v "$compiler" > /dev/null ||
    fail "$compiler not found: the release holds the Windows and arm64 packages too"
done

# What a user's environment would add to the build.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE \
  CMAKE_GENERATOR CMAKE_BUILD_TYPE DESTDIR
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022
jobs=$(nproc 2>/dev/null || echo 2)
out=build-release
rm -rf "$out" dist
for preset in default windows arm64; do
  # No benchmarks, which a machine with Google Benchmark would build; the
  # Windows build never looks for it.
  no_benchmarks=-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  [ "$preset" != windows ] || no_benchmarks=
  cmake --preset "$preset" -B "$out/$preset" -G "Unix Makefiles" \
    -DBUILD_TESTING=OFF $no_benchmarks
  cmake --build "$out/$preset" --parallel "$jobs" --target package
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/default/CMakeCache.txt")
mkdir dist
cp "$out"/default/kovrel_"$version"_*.deb "$out/arm64/kovrel_${version}_arm64.deb" \
  "$out/windows/kovrel-$version-win32.zip" dist/
# git archive takes the commit's time for every entry; its modes follow
# tar.umask, which is pinned against a user's setting.
git -c tar.umask=022 archive --format=tar --prefix="kovrel-$version/" HEAD |
  gzip -9n > "dist/kovrel-$version.tar.gz"
(cd dist && sha256sum -- kovrel* > SHA256SUMS)
echo "make release: dist/ holds, for commit $(git rev-parse --short HEAD):"
cat dist/SHA256SUMS
