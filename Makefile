# Entry points for a fresh Debian 12 machine (run as root, or with sudo available).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build test demo sanitize tsan bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

demo: build
	@bash scripts/demo.sh build

sanitize: setup
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOTRON_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE nosanitize

# The tests labelled "tsan" (threads sharing lock-free state) under ThreadSanitizer.
tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOTRON_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target tsan_tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L tsan

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUILLOTRON_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@bash scripts/bench.sh build-bench

# Every fuzz target of tests/fuzz for FUZZ_SECONDS each, built with clang, libFuzzer, ASan and
# UBSan in build-fuzz. New inputs gather in build-fuzz/corpus/<target>/ (the committed corpus in
# tests/fuzz/corpus/<target>/ is read too); a crash or failed check stops the run and leaves the
# input in build-fuzz/findings/<target>/ (emptied when that target runs again).
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = font_reader images state_chunk bank_chunk preset_files class_info midi_file state_text editor_script plugin_calls
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOTRON_FUZZ=ON -DQUILLOTRON_SANITIZE=address,undefined $(CMAKE_FLAGS)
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
