# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja

.PHONY: setup build-run run build-test test test-configure test-compile test-run bench clean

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

clean:
	rm -rf build
