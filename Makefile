# Thin wrapper: every target first makes sure the Debian packages are there.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DLUMI_WERROR=ON
endif

.PHONY: all deps test-deps configure build test test-quick bench play data clean sanitize sanitize-thread fuzz web web-deps play-web test-web bench-web

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test-deps:
	@bash scripts/deps.sh test

# Every case through CTest, then every test binary once more in a random
# order, then the browser suite (skipped, with the reason, without a browser).
test: test-deps build
	@echo "Running every test; 'make test-quick' leaves out those labelled slow (kills, data tools, the terminal end to end)."
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@bash scripts/shuffle-tests.sh $(BUILD)
	@bash scripts/test-web.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# The game for the browser, in a folder of its own: $(WEB_BUILD)/site is
# what a web server serves. The pictures come from the native build.
WEB_BUILD ?= build-web
web-deps:
	@bash scripts/deps.sh web

web: web-deps configure
	@bash scripts/web.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# Serves the web build on 127.0.0.1:8080 with a league server's browser
# listener beside it; BIND=0.0.0.0 (or an address of this machine) lets a
# phone on the same network open it.
BIND ?= 127.0.0.1
PORT ?= 8080
play-web: web
	@bash scripts/play-web.sh $(BUILD) $(WEB_BUILD) $(BIND) $(PORT)

test-web: web
	@bash scripts/test-web.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# The browser build's figures in headless chromium: download size, first
# lobby frame (cold and offline), frames and memory at a table.
bench-web: web
	@node tests/web/figures.js $(WEB_BUILD)/site

# While working: every test but the slow ones, once.
test-quick: test-deps build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE slow

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; windows open on SDL's dummy video driver, so the
# graphics driver's own allocations are not counted.
SANITIZE_BUILD ?= build-sanitize
sanitize: test-deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DLUMI_SANITIZE=address,undefined -DLUMI_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The threaded parts (the league client and the league server) under
# ThreadSanitizer, and the table and its animation queues for the lock order.
TSAN_BUILD ?= build-tsan
TSAN_SUITES = league_tests server_tests animation_tests table_tests platform_tests
sanitize-thread: test-deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DLUMI_SANITIZE=thread -DLUMI_BUILD_BENCH=OFF -DLUMI_BUILD_APP=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_SUITES) lumileague lumileague-load
	@export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1; \
	for suite in $(TSAN_SUITES); do \
	  echo "ThreadSanitizer: $$suite"; \
	  $(TSAN_BUILD)/tests/*/$$suite --gtest_brief=1 || exit 1; \
	done; \
	ctest --test-dir $(TSAN_BUILD) --output-on-failure -R '^server[.]lumileague_cli$$'

# Every file reader under libFuzzer (clang, with ASan and UBSan): the kept
# corpus in fuzz/corpus replayed, then FUZZ_SECONDS of fuzzing per target.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
fuzz: test-deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DLUMI_FUZZ=ON -DLUMI_BUILD_TESTS=OFF -DLUMI_BUILD_BENCH=OFF \
	  -DLUMI_BUILD_APP=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lumi_fuzz
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && { "$$b" || exit 1; }; done

play: build
	@bash scripts/play.sh $(BUILD) $(ARGS)

# Regenerates the shipped AI data in resources/ from its fixed seeds (a few
# minutes on all cores), and the text entry's data from the machine's word
# list, licence texts and Unicode emoji data; the normal build never does.
data: configure
	@cmake --build $(BUILD) -j $(JOBS) --target datagen textgen
	@$(BUILD)/tools/datagen/datagen --out resources --jobs $(JOBS) all
	@$(BUILD)/tools/textgen/textgen --out resources all

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
