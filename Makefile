# The two set-up commands of the README, and a few conveniences.
#   make run    install what is missing, build a release build, start Quillon
#   make test   install what is missing, build, run every test through ctest
#   make bench  build and run the benchmarks
#   make package  build the Debian package quillon_<version>_<arch>.deb

JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench sanitize package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	scripts/run-quillon.sh build/release

test: build
	ctest --preset release -j $(JOBS)

bench: build
	build/release/bin/quillon-bench

package: build
	cd build/release && cpack -G DEB

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

clean:
	rm -rf build
