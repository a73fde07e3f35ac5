# Thin front of the CMake build.
BUILD ?= build
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build sanitize-build fuzz-build fuzz fuzz-corpus run test test-fast bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The same program and tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_SANITIZE=ON

# The libFuzzer targets, built with clang.
$(FUZZ_BUILD)/CMakeCache.txt:
	@command -v clang++ >/dev/null || { echo "The fuzz targets need clang++ (Debian: clang, libclang-rt-dev)" >&2; exit 1; }
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

fuzz-build: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS seconds; fails on a finding.
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_BUILD) fuzz

# Each fuzz target briefly on its committed corpus.
fuzz-corpus: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) corpus

run: build
	./$(BUILD)/apply

# Every test, once on the normal build and once under the sanitizers, then the fuzz corpus.
test: build sanitize-build fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) corpus

# The normal build's tests only, for a quick check while working.
test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Figures, not tests: bytes per frame, time per key, start-up, idle processor time and
# memory, in-process and of the real binary in tmux beside dialog --form. Installs what it
# lacks first, then configures again so that a Google Benchmark just installed is found.
bench: $(BUILD)/CMakeCache.txt
	bash bench/setup.sh
	cmake -S . -B $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -x $(BUILD)/bench/qvz_bench ]; then \
		./$(BUILD)/bench/qvz_bench --benchmark_counters_tabular=true; \
	else \
		echo "bench: no Google Benchmark (Debian: libbenchmark-dev), so no in-process figures"; \
	fi
	bash bench/run_tmux.sh ./$(BUILD)/apply

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
