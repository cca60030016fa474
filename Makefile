# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja

.PHONY: setup build-run run build-test test test-configure test-compile test-run bench fuzz fuzz-run clean

setup:
	@bash tools/setup.sh

build-run: setup
	cmake -S . -B build/run $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNAVEX_TESTS=OFF
	cmake --build build/run --target ornavex -j $(JOBS)

run: build-run
	./build/run/ornavex

build-test: setup
	@$(MAKE) --no-print-directory test-configure
	@$(MAKE) --no-print-directory test-compile

test: build-test
	@$(MAKE) --no-print-directory test-run

# The phases of `make test`, also run one by one by tools/testtime.sh.
test-configure:
	cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DORNAVEX_SANITIZE=ON

test-compile:
	cmake --build build/test -j $(JOBS)

test-run:
	cd build/test && \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	QT_QPA_PLATFORM=offscreen \
	ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build/bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DORNAVEX_TESTS=OFF -DORNAVEX_BENCH=ON
	cmake --build build/bench -j $(JOBS)

# libFuzzer builds of the fuzz targets (tests/fuzz/, docs/fuzzing.md); needs clang,
# installed here when missing. `make fuzz-run TARGET=Figure SECONDS=600` runs one.
FUZZ_CLANG_PACKAGES = clang libclang-rt-14-dev
fuzz: setup
	@command -v clang++ >/dev/null && dpkg-query -W -f='$${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' || \
	  { SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO="sudo"; $$SUDO apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $(FUZZ_CLANG_PACKAGES); }
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DORNAVEX_SANITIZE=ON -DORNAVEX_FUZZ=ON
	cmake --build build/fuzz --target fuzz_targets -j $(JOBS)

TARGET ?= Figure
SECONDS ?= 600
fuzz-run: fuzz
	mkdir -p build/fuzz/corpus/$(TARGET)
	ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	QT_QPA_PLATFORM=offscreen \
	./build/fuzz/tests/fuzz/fuzz_$(TARGET) -max_total_time=$(SECONDS) -timeout=10 -rss_limit_mb=4096 \
	  -artifact_prefix=build/fuzz/ build/fuzz/corpus/$(TARGET) tests/fuzz/corpus/$(TARGET)

clean:
	rm -rf build
