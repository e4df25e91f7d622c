# Thin wrapper around CMake: configure once, then build.
#   make            build kovrel and the tests
#   make demo       convert the bundled sample mail
#   make test       build and run every test
#   make clean      remove every build folder
#   make install    install under PREFIX (default /usr/local); DESTDIR stages
#   make package    the .deb and the Windows .zip (see the end of this file)
# WERROR=ON turns compiler warnings into errors (CI does this).

BUILD := build
WINDOWS_BUILD := build-windows
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
WERROR ?= OFF
NINJA := $(shell command -v ninja 2>/dev/null)
GENERATOR := $(if $(NINJA),Ninja,Unix Makefiles)
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo test clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake --preset default -G "$(GENERATOR)" -DKOVREL_WERROR=$(WERROR)

test: all
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

demo: all
	@$(BUILD)/kovrel examples/sample-mail.txt > $(BUILD)/sample-mail.sjis.txt
	@if command -v iconv >/dev/null 2>&1; then \
	  iconv -f CP932 -t UTF-8 $(BUILD)/sample-mail.sjis.txt | tr -d '\r'; \
	else \
	  echo "(iconv not found: the output is Shift_JIS and is not shown here)"; \
	fi
	@echo
	@echo "Raw Shift_JIS output (CR LF line ends): $(BUILD)/sample-mail.sjis.txt"

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)

# The 32-bit Windows program (MinGW-w64), its tests run under wine.
#   make windows        build build-windows/kovrel.exe and its tests
#   make test-windows   build and run the Windows tests

.PHONY: windows test-windows windows-locales

windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS)

$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake --preset windows -G "$(GENERATOR)" -DKOVREL_WERROR=$(WERROR)

# Wine needs the en_US.UTF-8 and ja_JP.UTF-8 locales: checked first, and
# built into the build folder when the system lacks them.
test-windows: windows-locales windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure --parallel $(JOBS)

windows-locales:
	@sh cmake/windows_locales.sh $(WINDOWS_BUILD)/locale

# Installation and packages.
#   make package-deb      build/kovrel_VERSION_ARCH.deb
#   make package-windows  build-windows/kovrel-VERSION-win32.zip
PREFIX ?= /usr/local

.PHONY: install package package-deb package-windows

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: package-deb package-windows

package-deb: all
	cmake --build $(BUILD) --target package

package-windows: windows
	cmake --build $(WINDOWS_BUILD) --target package

# make bench: time kovrel against a plain copy, cat, iconv and nkf on
# generated corpora, then the micro-benchmarks (needs Google Benchmark,
# hyperfine, nkf and time; corpora go to build/bench/). BENCH_RUNS=N sets
# the timed runs of each command on a corpus (default 20).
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

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake --preset sanitize -G "$(GENERATOR)"

test-sanitize: $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) --parallel $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --parallel $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake --preset fuzz -G "$(GENERATOR)"

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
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
