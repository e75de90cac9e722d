# The two commands a newcomer needs: `make run` builds and starts the sample
# installer in this terminal; `make test` builds and runs every test, the unit
# tests a second time under AddressSanitizer and UndefinedBehaviorSanitizer.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZED ?= build-asan

.PHONY: all deps run test unit-sanitized format format-check lint clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The sample installer on a scratch drive: C: is $(BUILD)/drive-c, so the temp
# archive and whatever you install land there and nowhere else.
run: all
	mkdir -p $(BUILD)/drive-c
	cd $(BUILD)/drive-c && QVX_DRIVE_C="$$PWD" ../qvx-install

# The end-to-end tests drive pseudo-terminals in real time; on a loaded
# machine one may miss a deadline, so a failed one is run once more.
test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e --repeat until-pass:2
	$(MAKE) unit-sanitized
	$(MAKE) format-check
	$(MAKE) lint

deps:
	@scripts/install-deps

unit-sanitized: deps
	cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && ctest --output-on-failure -j $(JOBS) -L unit

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy with the checks in .clang-tidy over the sources the build
# compiles, in parallel; a finding fails.
lint: all
	scripts/lint $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZED)
