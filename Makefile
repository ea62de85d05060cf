# Tarnwick: top-level commands. The host tree (builder, unit tests) and the
# win32 tree (stub, Win32 test programs) are two CMake build trees under build/.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HOST_DIR := build/host
WIN32_DIR := build/win32
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 20

.PHONY: all deps build host win32 test unit-test e2e-test example fuzz bench clean

all: build

deps:
	@tools/install-deps

build: deps host win32

host:
	@cmake -S . -B $(HOST_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(HOST_DIR) -j $(JOBS)

win32:
	@cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	@cmake --build $(WIN32_DIR) -j $(JOBS)

test: build
	@tools/run-tests

unit-test: deps host
	@ctest --test-dir $(HOST_DIR) --output-on-failure -j $(JOBS)

e2e-test: build
	@/usr/bin/python3 -m pytest -q tests/e2e

# WIZARD=1: the hello setup with its wizard (on $DISPLAY when set, else
# clicked through under Xvfb with pictures of the pages).
example: build
	@/usr/bin/python3 tools/run-example hello $(if $(WIZARD),--wizard)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DTARNWICK_FUZZ=ON \
	  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@tools/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@/usr/bin/python3 bench/run

clean:
	rm -rf build
