# Two entry points for people: `make run` (build and start the game) and
# `make test` (build and run every test: the normal build, the sanitizer build
# and short fuzz runs). Both install missing Debian packages first.

JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 15
WERROR ?= ON
ARGS ?=
CMAKE_COMMON = -G Ninja -DVELMORA_WERROR=$(WERROR)

.PHONY: all deps build run test check test-asan fuzz bench clean format

all: build

deps:
	@./tools/install_deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/velmora $(ARGS)

# Fast loop for development: the normal build and its tests only.
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF \
		-DVELMORA_LEVEL_RATINGS_SEED=$(abspath $(BUILD))/content/levels/ratings.cache
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=allow_user_segv_handler=0:detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target $$(cat $(BUILD_FUZZ)/fuzzers.txt)
	ASAN_OPTIONS=allow_user_segv_handler=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		./tools/run_fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The sanitizer run goes last so that its ctest summary closes the output.
test: check fuzz test-asan

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
