# Convenience wrapper around CMake. Every target configures what it needs.
JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize
TSAN_BUILD := build-tsan

.PHONY: all deps deps-run build test sanitize tsan bench demo quality quality-photos install deb fuzz soak kill-test clean

all: build

# Compiler warnings are errors where CI builds (CI=true, as .ci/run runs),
# and not by default elsewhere: another compiler may warn where CI's does
# not. WERROR=ON or WERROR=OFF chooses.
WERROR ?= $(if $(filter true 1,$(CI)),ON,OFF)

# deps installs everything (tests, benchmarks, quality, islands); deps-run
# only what building and running the programs needs.
deps:
	@./scripts/install-deps

deps-run:
	@./scripts/install-deps run

$(BUILD)/Makefile: | deps-run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

# Configures $(BUILD) again, so that packages installed since are found and
# WERROR holds, then builds everything the packages there allow: the
# islands, the tests, the benchmarks and the live view only where what they
# need is found.
define build-found
@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DEVOPIC_WERROR=$(WERROR) >/dev/null
cmake --build $(BUILD) -j $(JOBS)
endef

# Only what the run needs is installed.
build: deps-run
	$(build-found)

# Everything the tests need is installed first. A test that hangs fails
# after TEST_TIMEOUT seconds instead of holding the suite (the slowest take
# a few seconds, under the sanitizers under a minute).
TEST_TIMEOUT ?= 600
test: deps
	$(build-found)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DEVOPIC_SANITIZE=ON -DEVOPIC_BENCH=OFF \
	  -DEVOPIC_WERROR=$(WERROR) >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

# The tests that run threads (runs in batches, their checkpoints, the live
# view) under ThreadSanitizer, built with clang++ and LLVM's OpenMP runtime,
# whose Archer tool gives ThreadSanitizer the order OpenMP's barriers make.
# Its warnings are no errors: clang warns where GCC, which the other builds
# use, does not.
TSAN_TESTS := ^(Batches|Resume|Live[A-Za-z]*)\.
TSAN_TARGETS := evopic evopic-param test_run test_e2e test_live
ARCHER := $(firstword $(wildcard /usr/lib/llvm-*/lib/libarcher.so))
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DEVOPIC_TSAN=ON \
	  -DEVOPIC_BENCH=OFF -DEVOPIC_WERROR=OFF >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS=halt_on_error=1:ignore_noninstrumented_modules=1 OMP_TOOL_LIBRARIES=$(ARCHER) \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) -R '$(TSAN_TESTS)'

# libFuzzer programs (clang++), FUZZ_SECONDS each; see docs/robustness.md.
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) ./scripts/fuzz

# The example under the sanitizers for SOAK_SECONDS (or until SOAK_INDIVIDUALS
# individuals), sampling its memory. SOAK_EQUAL_WEIGHTS, SOAK_GREATNESS_WEIGHT
# and SOAK_WORK pass through to scripts/soak; see docs/robustness.md.
SOAK_SECONDS ?= 600
SOAK_INDIVIDUALS ?=
soak: deps
	SOAK_SECONDS=$(SOAK_SECONDS) SOAK_INDIVIDUALS=$(SOAK_INDIVIDUALS) JOBS=$(JOBS) \
	  ./scripts/soak $(SANITIZE_BUILD)

# Kills a run with SIGKILL at KILLS random moments under load and checks that
# no file is torn and every resume works (not part of CI); see
# docs/robustness.md.
KILLS ?= 100
kill-test: deps-run
	KILLS=$(KILLS) JOBS=$(JOBS) ./scripts/kill-test $(BUILD)

bench: deps
	$(build-found)
	./scripts/run-bench $(BUILD)

# The programs the demo runs, and those the quality measure runs; no tests
# and no benchmarks.
DEMO_TOOLS := evopic evopic-report
RUN_TOOLS := $(DEMO_TOOLS) evopic-param evopic-seed evopic-quality $(if $(ISLANDS),evopic-islands)

# Builds only the programs named, quietly: the compiler's output shows only
# when the build fails.
build-tools = @echo "building $(1) in $(BUILD)/" >&2; \
	log=$$(cmake --build $(BUILD) -j $(JOBS) --target $(1) 2>&1) || \
	{ printf '%s\n' "$$log" >&2; exit 1; }

# A short run of the paint preset on examples/rose.bmp (DEMO_SECONDS, default 30).
demo: deps-run $(BUILD)/Makefile
	$(call build-tools,$(DEMO_TOOLS))
	@./scripts/demo $(BUILD)

# How close a preset's runs come to the quality set's targets per CPU second:
# a table and a contact sheet in build/quality/PRESET. PRESET picks the preset
# (default examples/paint.toml), FAST=1 runs short budgets with one seed,
# ISLANDS=K runs each as K islands under mpirun (wall-clock budgets), and
# QUALITY_ARGS passes further options to scripts/quality. The set's
# photographs come from Debian's packages: make quality-photos fetches them
# once, into examples/photos/.
PRESET ?= examples/paint.toml
quality: deps $(BUILD)/Makefile
	$(call build-tools,$(RUN_TOOLS))
	./scripts/quality $(BUILD) --preset $(PRESET) $(if $(FAST),--fast) $(if $(ISLANDS),--islands $(ISLANDS)) $(QUALITY_ARGS)

# Fetches the quality set's photographs with apt (a setup step, like deps; the
# build and the runs never fetch anything) and brings them down to the
# working size with evopic-quality.
quality-photos: deps-run $(BUILD)/Makefile
	$(call build-tools,evopic-quality)
	./scripts/make-quality-targets --photos --build $(BUILD)

# The programs into PREFIX/bin, the presets and example targets into
# PREFIX/share/evopic, the docs into PREFIX/share/doc/evopic.
PREFIX ?= /usr/local
install: deps-run $(BUILD)/Makefile
	$(call build-tools,programs)
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of what install installs, under /usr, in $(BUILD)/: only
# the programs are built for it, no tests or benchmarks.
deb: deps-run $(BUILD)/Makefile
	$(call build-tools,programs)
	cd $(BUILD) && CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) build-fuzz
