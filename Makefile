# The two commands a new machine needs: `make demo` and `make test`. Both run the set-up
# themselves, so on a fresh Debian 12 machine either is enough alone.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: setup build demo test asan fuzz bench format clean

setup:
	@scripts/install-deps

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# The demo in a real window, or headless (a PNG, a scripted walk-through and the event log)
# when there is no display. Its registry lives in the build tree, not in the user's settings.
DEMO_ARGS ?=
demo: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target tavelo-host
	@TAVELO_REGISTRY=$(CURDIR)/build/default/demo-registry.json \
	  build/default/apps/host/tavelo-host demo --png build/default/tavelo-demo.png $(DEMO_ARGS)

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

format:
	@find src tests bench fuzz apps -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
