# Thin front of the CMake build.
BUILD ?= build
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
LIBCXX_BUILD ?= build-libcxx
GTEST_SOURCE ?= /usr/src/googletest
WIN_BUILD ?= build-windows
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CLANG_TIDY ?= clang-tidy

# The test builds treat warnings as errors and require GoogleTest; a plain make or make run
# needs neither.
TEST_OPTIONS = -DQVZ_WERROR=ON -DQVZ_TESTS=ON

.PHONY: all build sanitize-build fuzz-build test-build test-builds libcxx-build fuzz fuzz-corpus run test test-fast \
	install lint bench clean windows windows-build test-windows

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

# The Windows program, cross-built with mingw-w64: a static apply.exe in $(WIN_BUILD).
LINUX_APPLY ?= $(CURDIR)/$(BUILD)/apply
$(WIN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DQVZ_BENCH=OFF -DQVZ_WERROR=ON -DQVZ_LINUX_APPLY=$(LINUX_APPLY) \
		$(if $(wildcard $(GTEST_SOURCE)/CMakeLists.txt),-DQVZ_GTEST_SOURCE=$(GTEST_SOURCE),-DQVZ_TESTS=OFF)

windows: $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS) --target apply
	@echo "windows: $(WIN_BUILD)/apply.exe"

# apply.exe with its unit suite and test helper.
windows-build: $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows build's tests under wine, beside the Linux build (SKIPPED without mingw or wine).
test-windows: test-build
	bash tests/windows/run.sh $(WIN_BUILD) $(BUILD)/apply $(JOBS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

fuzz-build: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The normal build with the test options set (configured again each time, which rebuilds
# only when an option changed).
test-build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_OPTIONS) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The normal, sanitizer and fuzz builds with the test options set.
test-builds: test-build
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_SANITIZE=ON $(TEST_OPTIONS) > /dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	@command -v clang++ >/dev/null || { echo "The fuzz targets need clang++ (Debian: clang, libclang-rt-dev)" >&2; exit 1; }
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_WERROR=ON > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory libcxx-build

# The program and its unit tests built with clang and libc++, GoogleTest built from its sources
# alongside (the installed one is built for libstdc++).
libcxx-build:
	@echo '#include <string>' | clang++ -stdlib=libc++ -x c++ -fsyntax-only - 2>/dev/null || \
		{ echo "The clang/libc++ build needs libc++ (Debian: libc++-dev, libc++abi-dev)" >&2; exit 1; }
	@[ -f $(GTEST_SOURCE)/CMakeLists.txt ] || \
		{ echo "The clang/libc++ build needs GoogleTest's sources in $(GTEST_SOURCE) (Debian: googletest)" >&2; exit 1; }
	cmake -S . -B $(LIBCXX_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_GTEST_SOURCE=$(GTEST_SOURCE) -DQVZ_BENCH=OFF \
		$(TEST_OPTIONS) > /dev/null
	cmake --build $(LIBCXX_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS seconds; fails on a finding.
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_BUILD) fuzz

# Each fuzz target briefly on its committed corpus.
fuzz-corpus: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) corpus

# Starts the program in the current directory, the checkout: the application file lands here.
run: build
	./$(BUILD)/apply

# The stripped program and its manual page under PREFIX (DESTDIR is honoured).
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Every test, once on the normal build and once under the sanitizers, then the fuzz corpus,
# then the unit tests (only) of the clang/libc++ build, then the Windows build under wine.
test: test-builds
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) corpus
	ctest --test-dir $(LIBCXX_BUILD) --output-on-failure -j $(JOBS) -LE '^(e2e|tooling|layering|emulator)$$'
	bash tests/windows/run.sh $(WIN_BUILD) $(BUILD)/apply $(JOBS)

# The normal build's tests only, for a quick check while working.
test-fast: test-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over every source file of the normal build (its
# compile_commands.json); any finding fails.
lint: $(BUILD)/CMakeCache.txt
	@command -v $(CLANG_TIDY) >/dev/null || { echo "make lint needs clang-tidy (Debian: clang-tidy)" >&2; exit 1; }
	cmake -S . -B $(BUILD) > /dev/null
	@grep -o '"file": "[^"]*"' $(BUILD)/compile_commands.json | sed 's/"file": "//; s/"$$//' | \
		grep -v '/$(BUILD)/' | sort -u | \
		xargs -P $(JOBS) -n 4 $(CLANG_TIDY) -p $(BUILD) --quiet > $(BUILD)/lint.log 2>&1; \
		status=$$?; grep -v 'warnings\? generated\.$$' $(BUILD)/lint.log; \
		if [ $$status = 0 ]; then echo "lint: no findings"; else echo "lint: findings above" >&2; exit 1; fi

# The real program in xterm, urxvt, st and kitty under a virtual display, typed at with real
# key and pointer events; installs what it lacks first. One alone: make test-emulators EMULATORS=st
EMULATORS ?= xterm urxvt st kitty
.PHONY: test-emulators
test-emulators: test-build
	bash tests/emulators/setup.sh
	bash tests/emulators/run_all.sh $(BUILD) $(EMULATORS)

# Figures, not tests: bytes per frame, time per key, start-up, idle processor time and
# memory, in-process, and of the real binary on a pseudo-terminal beside dialog --form and
# whiptail --inputbox (slow links included). Installs what it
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
	./$(BUILD)/bench/qvz_side_by_side ./$(BUILD)/apply

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(LIBCXX_BUILD) $(WIN_BUILD)
