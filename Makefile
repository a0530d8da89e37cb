# The two commands of the README, and the helpers they use.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test deps release debug bench clean

run: release
	cd build/release/data && ../korv $(ARGS)

test: debug
	cd build/debug && ctest --output-on-failure -j$(JOBS)

deps:
	scripts/install-deps

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF
	cmake --build build/release -j$(JOBS)

debug: deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON
	cmake --build build/debug -j$(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCH=ON
	cmake --build build/bench -j$(JOBS)

clean:
	rm -rf build
