# The two commands a new machine needs: `make setup` and `make test`.
# `make test` runs the set-up itself, so on a fresh Debian 12 machine it is enough alone.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: setup build test asan fuzz bench format clean

setup:
	@scripts/install-deps

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j $(JOBS)

fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

bench: build
	@for b in build/default/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@echo "== bench/gfx_halftone_peer.py" && /usr/bin/python3 bench/gfx_halftone_peer.py build/default; true

# Only the source folders present in this tree.
FORMAT_DIRS := $(wildcard src tests bench fuzz apps)

format:
	@find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf build
