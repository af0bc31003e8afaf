# Thin wrapper: every target first makes sure the Debian packages are there.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DLUMI_WERROR=ON
endif

.PHONY: all deps test-deps configure build test bench play data clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test-deps:
	@bash scripts/deps.sh test

# Every case through CTest, then every test binary once more in a random order.
test: test-deps build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@bash scripts/shuffle-tests.sh $(BUILD)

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
	rm -rf $(BUILD)
