# The two commands a newcomer needs: `make run` builds and starts the sample
# installer in this terminal; `make test` builds and runs every test, the unit
# tests a second time under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for a few seconds. Each installs the Debian packages it needs first: `make run` only what
# building and running take, `make test` the test tools as well.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZED ?= build-asan
FUZZ ?= build-fuzz
PREFIX ?= /usr/local

.PHONY: all deps test-deps run test bench unit-sanitized fuzz fuzz-run install deb docs format format-check lint clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The sample installer on a scratch drive: started in $(BUILD)/drive-c, it
# has that folder as C:, so the temp archive and whatever you install land
# there and nowhere else.
run: all
	mkdir -p $(BUILD)/drive-c
	cd $(BUILD)/drive-c && ../qvx-install

# The end-to-end tests drive pseudo-terminals: each waits for what it
# expects to see, and its time limit only guards against a hang, so a test
# that fails has found a fault and is not run again.
test: test-deps
	$(MAKE) all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e
	$(MAKE) unit-sanitized
	$(MAKE) fuzz-run
	$(MAKE) format-check
	$(MAKE) lint

# The speed and size figures against their anchors, from one run on this
# machine (tests/bench/bench.sh; BENCH_RUNS pairs of runs, 400 MB of scratch
# files in BENCH_DIR). Not a test: it only prints.
bench: test-deps
	$(MAKE) all
	tests/bench/bench.sh $(BUILD)

deps:
	@scripts/install-deps run

test-deps:
	@scripts/install-deps test

# qvx-pack and qvx-art with their manual pages and bash completion, below
# PREFIX (and DESTDIR, when set, as cmake --install takes it).
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the same files, in $(BUILD)/packages.
deb: all
	@scripts/install-deps deb
	cd $(BUILD) && cpack -G DEB

# The README's pictures in docs/, made again from the sample picture and a
# run of the sample installer in a terminal.
docs: test-deps
	$(MAKE) all
	cmake --build $(BUILD) --target docs

unit-sanitized: test-deps
	cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && ctest --output-on-failure -j $(JOBS) -L unit

# The libFuzzer targets (tests/fuzz), built with clang in a directory of their
# own so that the gcc builds stay as they are.
fuzz: test-deps
	cmake -S . -B $(FUZZ) -DQVX_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ) -j $(JOBS)

# Each target for a few seconds from its seeds: long enough to catch a
# regression on the paths the seeds lead to, short enough for every run.
fuzz-run: fuzz
	cd $(FUZZ) && ctest --output-on-failure -j $(JOBS) -L fuzz

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The list of files comes first, so that a checkout without git fails here
# rather than checking nothing.
format-check:
	git ls-files '*.cpp' '*.h' >/dev/null
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy with the checks in .clang-tidy over the sources the build
# compiles, in parallel; a finding fails.
lint: test-deps
	$(MAKE) all
	scripts/lint $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZED) $(FUZZ)
