# The two set-up commands of the README: `make run` and `make test`.
PAGE ?= examples/demo.html
JOBS ?= $(shell nproc)
# Every test passes every time: no test is run again after a failure.
CTEST = ctest --output-on-failure --timeout 300 -j $(JOBS)

.PHONY: deps configure build run test test-plain test-asan test-tsan bench-deps bench-peers compat fuzz soak clean

deps:
	@tools/install-deps.sh
	@tools/fetch-page-libraries.sh

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

# With a display the browser opens in a window on it; without one the report of a run is
# printed instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  build/bin/ombrix browse $(PAGE); \
	else \
	  build/bin/ombrix run $(PAGE); \
	  echo "(no display: set DISPLAY or WAYLAND_DISPLAY for the browser window, or run it as: xvfb-run make run)"; \
	fi

test: test-plain test-asan test-tsan

test-plain: build
	cd build && $(CTEST)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST)

test-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" $(CTEST)

bench-deps:
	@OMBRIX_EXTRA_PACKAGES="highlight python3-pygments nodejs npm hyperfine" tools/install-deps.sh
	@tools/fetch-peer-tools.sh

# The speed table's jobs, ombrix and its peers side by side (after bench-deps).
bench-peers: build
	bench/host/peers/compare.py

# The library pages in Debian's chromium and in the host, side by side.
compat: build
	@OMBRIX_EXTRA_PACKAGES=chromium tools/install-deps.sh
	tools/page_compat.py

# Every fuzz target for a bounded number of inputs and seconds, from its seeds (fuzz/corpus/NAME)
# and what earlier runs kept (build-fuzz/corpus/NAME); a finding stops the run.
FUZZ_RUNS ?= 20000
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for target in build-fuzz/bin/fuzz_*; do \
	  name=$${target##*/fuzz_}; mkdir -p build-fuzz/corpus/$$name; \
	  seeds=$$( [ -d fuzz/corpus/$$name ] && echo fuzz/corpus/$$name ); \
	  $$target -runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -timeout=60 -artifact_prefix=build-fuzz/ build-fuzz/corpus/$$name $$seeds || exit 1; \
	done

# Long runs outside make test: one window navigated 2000 times, 200 windows opened and closed
# 20 at a time; memory, kernel handles and threads must come back.
soak: build
	build/bin/soak_browser_windows 2000 200 20

clean:
	rm -rf build build-asan build-tsan build-fuzz
