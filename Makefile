# Entry points for a fresh Debian 12 machine (run as root, or with sudo available).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build test demo sanitize tsan bench clean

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

clean:
	rm -rf build build-sanitize build-tsan build-bench
