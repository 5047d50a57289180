# The two commands a new machine needs: `make demo` and `make test`. Both run the set-up
# themselves, so on a fresh Debian 12 machine either is enough alone.
# `make help` lists every target.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
PREFIX ?= /usr/local

.PHONY: setup build demo test asan fuzz bench format clean help
.PHONY: installables install deb docs docs-check install-check deb-check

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

# With the peers (OpenCV, Pillow) installed, so every operation is measured beside its own.
bench:
	@scripts/install-deps --bench
	@$(MAKE) --no-print-directory build
	@for b in build/default/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@echo "== bench/gfx_halftone_peer.py" && /usr/bin/python3 bench/gfx_halftone_peer.py build/default; true

# Only the source folders present in this tree.
FORMAT_DIRS := $(wildcard src tests bench fuzz apps tools examples)

format:
	@find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf build

# ---- installing, packaging, documentation ----
# Only the libraries (and tavelo-host, when built) are needed to install or package.
installables: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target installables -j $(JOBS)

install: installables
	@cmake --install build/default --prefix $(PREFIX)

deb: installables
	@cd build/default && cpack -G DEB
	@ls build/default/packages/*.deb

docs: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target docs-tools -j $(JOBS)
	@build/default/tools/tavelo-reference docs/reference.md
	@rm -rf docs/gallery && build/default/tools/tavelo-gallery docs/gallery

docs-check: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target docs-tools -j $(JOBS)
	@scripts/check-docs build/default

install-check: installables
	@scripts/check-install build/default

deb-check: deb
	@scripts/check-deb build/default

help:
	@echo "make setup          install the Debian packages the build needs (scripts/install-deps)"
	@echo "make build          configure and build everything (build/default)"
	@echo "make demo           the demo form in a window, or headless with a PNG (DEMO_ARGS=...)"
	@echo "make test           build and run the whole test suite through CTest"
	@echo "make asan           the suite under AddressSanitizer + UBSan (build/asan)"
	@echo "make fuzz           every fuzz target for FUZZ_SECONDS s each (build/fuzz)"
	@echo "make bench          every benchmark program"
	@echo "make format         clang-format the sources"
	@echo "make install        install into PREFIX (default /usr/local; DESTDIR honoured)"
	@echo "make deb            Debian packages into build/default/packages (CPack)"
	@echo "make docs           regenerate docs/reference.md and docs/gallery/"
	@echo "make docs-check     fail when the committed reference or gallery is not current"
	@echo "make install-check  install into a staging prefix; check headers, build and run examples/"
	@echo "make deb-check      build the packages; check fields and files; run examples/ on them"
	@echo "make clean          remove build/"
	@echo "Variables: JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) PREFIX=$(PREFIX)"
