# Thin wrapper around CMake.
#   make            build kovrel, its manual and licence files and, where
#                   GoogleTest is found, the tests (see BUILD_TESTING below)
#   make demo       build kovrel alone, then convert the bundled sample mail
#   make test       build everything and run every test (needs GoogleTest)
#   make clean      remove every build folder
#   make format-check  name each C++ file that .clang-format would change
#   make format     format them in place (clang-format 14, Debian 12's)
#   make install    install under PREFIX (default /usr/local); DESTDIR stages
#   make uninstall  remove what the last make install put in place (give it
#                   the same PREFIX and DESTDIR)
#   make package    the .deb, the Windows .zip and, where the AArch64 cross
#                   compiler is installed, the arm64 .deb (see the end)
#   make release    dist/: every package and a source tarball of the commit,
#                   built afresh and reproducibly, with SHA256SUMS
# WERROR=ON turns compiler warnings into errors (CI does this), WERROR=OFF
# back; a build folder keeps the last one given.
#
# Every run configures its build folder again, which takes well under a
# second: WERROR reaches a folder configured before, and a tool installed
# since (GoogleTest, mandoc) is found. A folder keeps the generator it was
# made with, and what was set on it by hand with cmake -D (such as
# BUILD_TESTING=OFF, which leaves the tests out; make test sets it to ON).

BUILD := build
WINDOWS_BUILD := build-windows
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
ARM64_BUILD := build-arm64
NINJA := $(shell command -v ninja 2>/dev/null)
GENERATOR := $(if $(NINJA),Ninja,Unix Makefiles)
JOBS := $(shell nproc 2>/dev/null || echo 2)

SETTINGS = $(if $(WERROR),-DKOVREL_WERROR=$(WERROR)) $(TESTING)

# $(call configure,preset,folder,settings)
configure = if [ -f $(2)/CMakeCache.txt ]; then set --; else set -- -G "$(GENERATOR)"; fi; \
  cmake --preset $(1) -B $(2) "$$@" $(3)

# ctest, then the reason of each test that skipped itself (from this run's
# log alone).
# $(call run_tests,folder)
run_tests = status=0; rm -f $(1)/Testing/Temporary/LastTest.log; \
  ctest --test-dir $(1) --output-on-failure --no-tests=error --parallel $(JOBS) || status=$$?; \
  sh cmake/skipped_tests.sh $(1); exit $$status

.PHONY: all demo test clean configure format-check format

all: configure
	cmake --build $(BUILD) --parallel $(JOBS)

configure:
	@$(call configure,default,$(BUILD),$(SETTINGS))

test: TESTING := -DBUILD_TESTING=ON
test: all
	@$(call run_tests,$(BUILD))

demo: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target kovrel
	@$(BUILD)/kovrel examples/sample-mail.txt > $(BUILD)/sample-mail.sjis.txt
	@if command -v iconv >/dev/null 2>&1; then \
	  iconv -f CP932 -t UTF-8 $(BUILD)/sample-mail.sjis.txt | tr -d '\r'; \
	else \
	  echo "(iconv not found: the output is Shift_JIS and is not shown here)"; \
	fi
	@echo
	@echo "Raw Shift_JIS output (CR LF line ends): $(BUILD)/sample-mail.sjis.txt"

format-check:
	@sh cmake/check_format.sh

format:
	@sh cmake/check_format.sh --fix

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(ARM64_BUILD) \
	  build-release dist

# The 32-bit Windows program (MinGW-w64), its tests run under wine.
#   make windows        build build-windows/kovrel.exe and its tests
#   make test-windows   build and run the Windows tests

.PHONY: windows test-windows windows-locales configure-windows

configure-windows:
	@$(call configure,windows,$(WINDOWS_BUILD),$(SETTINGS))

windows: configure-windows
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS)

# Wine needs the en_US.UTF-8 and ja_JP.UTF-8 locales: checked first, and
# built into the build folder when the system lacks them.
test-windows: TESTING := -DBUILD_TESTING=ON
test-windows: windows-locales windows
	@$(call run_tests,$(WINDOWS_BUILD))

windows-locales:
	@sh cmake/windows_locales.sh $(WINDOWS_BUILD)/locale

# Installation and packages.
#   make package-deb      build/kovrel_VERSION_ARCH.deb
#   make package-windows  build-windows/kovrel-VERSION-win32.zip
PREFIX ?= /usr/local

.PHONY: install uninstall package package-deb package-windows

# Stripped, as in the .deb: the build's own kovrel keeps its symbols for
# profiling.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The files that install_manifest.txt lists, and the directories left empty.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt \
	  -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

package: package-deb package-windows

package-deb: all
	cmake --build $(BUILD) --target package

package-windows: windows
	cmake --build $(WINDOWS_BUILD) --target package

# make bench: time kovrel against a plain copy, cat, iconv and nkf on
# generated corpora in pairs of runs, one run's parts, start-up on the
# sample mail, then the micro-benchmarks (needs Google Benchmark and nkf;
# corpora go to build/bench/). BENCH_RUNS=N sets the pairs of runs of each
# comparison (default 10), BENCH_BASELINE=PROGRAM an earlier kovrel to set
# beside this one (bench/run.sh has the rest).
.PHONY: bench
bench: all
	cmake --build $(BUILD) --target bench

# Sanitizer and fuzzing builds (clang), each in a build folder of its own.
#   make test-sanitize     every test, instrumented with ASan and UBSan
#   make fuzz              each fuzz target for FUZZ_SECONDS (default 60)
# Inputs reach 16 KiB, past the 4095-byte line split. A finding fails the
# run; its input is kept in build-fuzz/findings/. The targets are those
# fuzz/CMakeLists.txt defines, listed in build-fuzz/fuzz/targets.txt.
FUZZ_SECONDS ?= 60

.PHONY: test-sanitize fuzz

test-sanitize:
	@$(call configure,sanitize,$(SANITIZE_BUILD),-DBUILD_TESTING=ON)
	cmake --build $(SANITIZE_BUILD) --parallel $(JOBS)
	@$(call run_tests,$(SANITIZE_BUILD))

fuzz:
	@$(call configure,fuzz,$(FUZZ_BUILD))
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS)
	@test -s $(FUZZ_BUILD)/fuzz/targets.txt || \
	  { echo "no fuzz targets in $(FUZZ_BUILD)/fuzz/targets.txt"; exit 1; }
	@for t in $$(cat $(FUZZ_BUILD)/fuzz/targets.txt); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/findings && \
	  echo "== $$t: $(FUZZ_SECONDS) s" && \
	  $(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=16384 \
	    -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$t- \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The 64-bit ARM Linux program (cross compiled with g++-aarch64-linux-gnu),
# its tests run under qemu-user; and its .deb.
#   make arm64               build build-arm64/kovrel and its tests
#   make test-arm64          build and run every test under emulation
#   make package-deb-arm64   build-arm64/kovrel_VERSION_arm64.deb
# `make package` makes the arm64 .deb too where the cross compiler is found.
ARM64_CXX := aarch64-linux-gnu-g++

.PHONY: arm64 test-arm64 package-deb-arm64 configure-arm64

configure-arm64:
	@$(call configure,arm64,$(ARM64_BUILD),$(SETTINGS))

arm64: configure-arm64
	cmake --build $(ARM64_BUILD) --parallel $(JOBS)

test-arm64: TESTING := -DBUILD_TESTING=ON
test-arm64: arm64
	@$(call run_tests,$(ARM64_BUILD))

package-deb-arm64: arm64
	cmake --build $(ARM64_BUILD) --target package

ifneq ($(shell command -v $(ARM64_CXX) 2>/dev/null),)
package: package-deb-arm64
endif

# make release: the amd64 and arm64 .deb files, the Windows zip and a source
# tarball of the commit in dist/, with SHA256SUMS; the same bytes from every
# build of one commit (cmake/release.sh; tests/reproducible_release.sh
# checks it). Needs a committed tree and both cross compilers.
.PHONY: release
release:
	@sh cmake/release.sh
