# Parlomat: the two commands of the quick start are `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
TSAN := build/tsan
FUZZ := build/fuzz
CMAKE_FLAGS ?=
# CI builds (CI runs .ci/run with CI=true) treat every compiler warning as an error.
ifeq ($(CI),true)
override CMAKE_FLAGS += -DPARLOMAT_WERROR=ON
endif

.PHONY: all run test test-release test-asan test-tsan deb bench fuzz clean format format-check layer-check

all: $(RELEASE)/Makefile
	cmake --build $(RELEASE) -j$(JOBS)

$(RELEASE)/Makefile:
	tools/setup.sh build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

$(ASAN)/Makefile:
	tools/setup.sh build
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DPARLOMAT_SANITIZE=ON $(CMAKE_FLAGS)

$(TSAN)/Makefile:
	tools/setup.sh build
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLOMAT_TSAN=ON $(CMAKE_FLAGS)

# make run ARGS="--home /tmp/p --silent": options for the program.
run:
	tools/setup.sh run
	$(MAKE) all
	exec $(RELEASE)/parlomat $(ARGS)

test: format-check layer-check test-release test-asan test-tsan

test-release:
	tools/setup.sh test
	$(MAKE) all
	cd $(RELEASE) && ctest --output-on-failure -j$(JOBS)

test-asan: $(ASAN)/Makefile
	tools/setup.sh test
	cmake --build $(ASAN) -j$(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j$(JOBS)

# The programs whose tests run threads, under ThreadSanitizer (a report fails the test). Without
# address randomisation where setarch allows it: ThreadSanitizer refuses some kernels' layouts.
# A test that reports a race is run once more and must pass then: PipeWire's libraries are not
# instrumented, and a report from inside their shared memory with the server was seen once
# under load; the first report stays in the output for a look. The races planted in our own
# hand-overs were reported on every run.
NORANDOM := $(shell setarch -R true 2>/dev/null && echo setarch -R)
test-tsan: $(TSAN)/Makefile
	tools/setup.sh test
	cmake --build $(TSAN) -j$(JOBS) --target tsan_tests
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(NORANDOM) ctest --output-on-failure -j$(JOBS) \
	  --repeat until-pass:2

# The Debian package of the release build: build/release/parlomat_VERSION_ARCH.deb, checked with
# lintian (no error, no warning). Install it with: sudo apt install ./build/release/parlomat_*.deb
deb:
	tools/setup.sh deb
	$(MAKE) all
	cd $(RELEASE) && cpack -G DEB
	lintian --fail-on error,warning $(RELEASE)/parlomat_*.deb

BENCH := build/bench
bench:
	tools/setup.sh bench
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DPARLOMAT_BENCH=ON -DPARLOMAT_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH) -j$(JOBS)

fuzz:
	tools/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLOMAT_FUZZ=ON -DPARLOMAT_TESTS=OFF -DPARLOMAT_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j$(JOBS)

# make fuzz-png SECONDS=600 (likewise fuzz-bmf, fuzz-wav, fuzz-settings, fuzz-script): run one
# fuzz target for a while.
SECONDS ?= 60
fuzz-%: fuzz
	fuzz/$*/run.sh $(SECONDS)

clean:
	rm -rf build

# The house style of .clang-format: `make format` applies it, `make test` fails where a file drifts.
SOURCES = find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/data/*'
format:
	$(SOURCES) | xargs clang-format -i

format-check:
	tools/setup.sh test
	$(SOURCES) | xargs clang-format --dry-run --Werror

# The layer rule of the includes (docs/ARCHITECTURE.md, Layers).
layer-check:
	tools/check-layers.sh
