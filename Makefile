# The two commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps

deps:
	@bash scripts/install-deps.sh

build: deps
	@bash scripts/build.sh $(BUILD) Release -DTALLY_TESTS=OFF

run: build
	@bash scripts/run.sh $(BUILD)

test: deps
	@bash scripts/test.sh
