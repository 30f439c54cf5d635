# The two set-up commands of the README, and a few conveniences.
#   make run       install what is missing, build a release build, start Quillon
#   make test      install what is missing, build, run every test through ctest
#   make bench     build and run the benchmarks (in process, then end to end)
#   make sanitize  the tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#   make package   build the Debian package quillon_<version>_<arch>.deb
#
#   WERROR=ON      treat compiler warnings as errors (CI does)
#   CMAKE_ARGS=…   more options for the configure step, e.g.
#                  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

JOBS ?= $(shell nproc)
WERROR ?= OFF
CMAKE_ARGS ?=

# The generator of each preset in CMakePresets.json: the release build uses
# Ninja, the sanitizer build Unix Makefiles, so that CI builds with both.
GENERATOR_release := Ninja
GENERATOR_sanitize := Unix Makefiles

.PHONY: all deps build run test bench sanitize package clean

all: build

deps:
	@scripts/install-deps.sh

# Configures build/<preset>. CMake cannot switch the generator of a tree in
# place, so a tree configured with another one (by an older checkout) is
# configured afresh: --fresh drops its cache, and the build then compiles
# everything once.
define configure
	@gen=$$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/$(1)/CMakeCache.txt 2>/dev/null); \
	fresh=; \
	if [ -n "$$gen" ] && [ "$$gen" != "$(GENERATOR_$(1))" ]; then \
	  echo "build/$(1) was configured for $$gen, the preset uses $(GENERATOR_$(1)): configuring it afresh" >&2; \
	  fresh=--fresh; \
	fi; \
	set -x; cmake --preset $(1) $$fresh -DQUILLON_WERROR=$(WERROR) $(CMAKE_ARGS)
endef

build: deps
	$(call configure,release)
	cmake --build --preset release -j $(JOBS)

run: build
	scripts/run-quillon.sh build/release

test: build
	ctest --preset release -j $(JOBS)

bench: build
	build/release/bin/quillon-bench
	bench/process_bench.py build/release
	build/release/bin/quillon-overlay-bench

package: build
	cd build/release && cpack -G DEB

sanitize: deps
	$(call configure,sanitize)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

clean:
	rm -rf build
