# Entry points for a fresh Debian 12 machine (run as root, or with sudo available).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# `make demo` and `make test` build optimised code without debug information, quick to compile and
# link; BUILD_TYPE=RelWithDebInfo gives a build a debugger can read. The tests' own sources are
# compiled unoptimised (QUILLOTRON_TEST_COMPILE_OPTIONS), the code they test as the build type says.
BUILD_TYPE ?= Release
BUILD_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUILLOTRON_TEST_COMPILE_OPTIONS=-O0
# The sanitizer builds: -O1 as the sanitizers advise (quicker to build, fast enough to run the
# suite), with line tables only, so that reports still name files and lines.
SANITIZER_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DQUILLOTRON_TEST_COMPILE_OPTIONS=-O0
# Ninja for new build folders; a folder made before with another generator keeps it.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)
configure = cmake -S . -B $(1) $(call generator,$(1))

.PHONY: all setup build test demo sanitize tsan bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	$(call configure,build) $(BUILD_FLAGS) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

# Only the plug-in and the host it runs in; `make test` builds the rest in the same folder.
demo: setup
	$(call configure,build) $(BUILD_FLAGS) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target Quillotron quillotron-host
	@bash scripts/demo.sh build

sanitize: setup
	$(call configure,build-sanitize) $(SANITIZER_FLAGS) -DQUILLOTRON_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The tests labelled "tsan" (threads sharing lock-free state) under ThreadSanitizer.
tsan: setup
	$(call configure,build-tsan) $(SANITIZER_FLAGS) -DQUILLOTRON_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target tsan_tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L tsan

bench: setup
	$(call configure,build-bench) -DCMAKE_BUILD_TYPE=Release -DQUILLOTRON_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@bash scripts/bench.sh build-bench

# Every fuzz target of tests/fuzz for FUZZ_SECONDS each, built with clang, libFuzzer, ASan and
# UBSan in build-fuzz. New inputs gather in build-fuzz/corpus/<target>/ (the committed corpus in
# tests/fuzz/corpus/<target>/ is read too); a crash or failed check stops the run and leaves the
# input in build-fuzz/findings/<target>/ (emptied when that target runs again).
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = font_reader images state_chunk bank_chunk preset_files class_info midi_file state_text editor_script plugin_calls
fuzz: setup
	CC=clang CXX=clang++ $(call configure,build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOTRON_FUZZ=ON -DQUILLOTRON_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/findings/$$t; mkdir -p build-fuzz/corpus/$$t build-fuzz/findings/$$t; \
	  echo "== fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/$$t/ \
	    build-fuzz/corpus/$$t tests/fuzz/corpus/$$t 2>&1 | grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|.*check failed)' \
	    || true; \
	  if ls build-fuzz/findings/$$t/* >/dev/null 2>&1; then echo "findings in build-fuzz/findings/$$t/"; exit 1; fi; \
	done

clean:
	rm -rf build build-sanitize build-tsan build-bench build-fuzz
