# Convenience front end over CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The fuzz step: its own clang build, and the seconds each harness runs.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# No "Entering directory" lines, here or in the makefiles CMake writes.
MAKEFLAGS += --no-print-directory

.PHONY: all build test demo fuzz clean

all: build

# Compiler errors and warnings still show; progress and target lines do not.
QUIET = -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF

build:
	@cmake -S . -B $(BUILD) $(QUIET) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@sh examples/run-demo.sh $(BUILD)/bin/ocplat-map

fuzz:
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(QUIET) -DOCP_FUZZ=ON -DOCP_BENCH=OFF \
	    -DOCP_WERROR=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@sh tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
