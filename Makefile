# The two commands of the README, and the helpers they use.
JOBS ?= $(shell nproc)
ARGS ?=
# Seconds each fuzz target runs: make fuzz FUZZTIME=600; the smoke run of make test.
FUZZTIME ?= 60
FUZZSMOKE ?= 5

.PHONY: run test deps release debug bench fuzz fuzzbuild clean

run: release
	cd build/release/data && ../korv $(ARGS)

test: debug fuzzbuild
	cd build/debug && ctest --output-on-failure -j$(JOBS)
	cd build/debug-320x200 && ctest -L 'view|frontend' --output-on-failure -j$(JOBS)
	cd build/debug-1024x768 && ctest -L 'view|frontend' --output-on-failure -j$(JOBS)
	# Every fuzz target briefly from its seeds: a crash in a seed or a quick find fails.
	scripts/fuzz-run --fresh build/fuzz $(FUZZSMOKE) $(JOBS)

fuzz: fuzzbuild
	scripts/fuzz-run build/fuzz $(FUZZTIME) $(JOBS)

deps:
	scripts/install-deps

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF
	cmake --build build/release -j$(JOBS)

debug: deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON
	cmake --build build/debug -j$(JOBS)
	# The other two screen sizes: only the view and menu tests depend on the size.
	cmake -S . -B build/debug-320x200 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON \
	    -DKORV_SCREEN=320x200
	cmake --build build/debug-320x200 -j$(JOBS) --target test_view test_frontend
	cmake -S . -B build/debug-1024x768 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON \
	    -DKORV_SCREEN=1024x768
	cmake --build build/debug-1024x768 -j$(JOBS) --target test_view test_frontend

# The fuzz targets: a clang build of its own, with libFuzzer, ASan and UBSan; only what the
# targets need is built.
fuzzbuild: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_FUZZ=ON \
	    -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build build/fuzz -j$(JOBS) --target fuzzers

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCH=ON
	cmake --build build/bench -j$(JOBS)
	build/bench/bench/viewbench

clean:
	rm -rf build
