# The two commands of the README, and the helpers they use.
JOBS ?= $(shell nproc)
ARGS ?=
# Seconds each fuzz target runs: make fuzz FUZZTIME=600; the smoke run of make test.
FUZZTIME ?= 60
FUZZSMOKE ?= 5

.PHONY: run test deps release debug bench fuzz fuzzbuild clean

# make run SCREEN=1024x768 (or 320x200) plays a build of that size, in a directory of its own.
RUNDIR = build/release$(if $(filter-out 640x480,$(SCREEN)),-$(SCREEN))
run: deps
	cmake -S . -B $(RUNDIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF \
	    -DKORV_SCREEN=$(SCREEN)
	cmake --build $(RUNDIR) -j$(JOBS)
	cd $(RUNDIR)/data && ../korv $(ARGS)

# A test that hangs fails after CTEST_TIMEOUT seconds instead of holding the run up.
CTEST_TIMEOUT ?= 300
CTEST = ctest --output-on-failure -j$(JOBS) --timeout $(CTEST_TIMEOUT)

test: debug fuzzbuild
	cd build/debug && $(CTEST)
	cd build/debug-320x200 && $(CTEST) -L 'view|frontend'
	cd build/debug-1024x768 && $(CTEST) -L 'view|frontend'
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

# make bench SCREEN=1024x768 times a build of another screen size.
SCREEN ?= 640x480
BENCHDIR = build/bench$(if $(filter-out 640x480,$(SCREEN)),-$(SCREEN))

# The fuzz targets: a clang build of its own, with libFuzzer, ASan and UBSan; only what the
# targets need is built.
fuzzbuild: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_FUZZ=ON \
	    -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build build/fuzz -j$(JOBS) --target fuzzers

bench: deps
	cmake -S . -B $(BENCHDIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCH=ON \
	    -DKORV_SCREEN=$(SCREEN)
	cmake --build $(BENCHDIR) -j$(JOBS)
	$(BENCHDIR)/bench/viewbench
	# A 4-node game through the delaying relay: 50-200 ms each datagram, 5 % lost.
	KORV_NODE_TICS=1050 KORV_NODE_SPEED=1 scripts/netplay --check --timeout 300 \
	    --program $(BENCHDIR)/bench/korvnetnode --data $(BENCHDIR)/data --relay 50-200:5 server 4 \
	    | grep "tic rate"
	# The same game over a steady round trip of 250 ms, nothing lost.
	KORV_NODE_TICS=1050 KORV_NODE_SPEED=1 scripts/netplay --check --timeout 300 \
	    --program $(BENCHDIR)/bench/korvnetnode --data $(BENCHDIR)/data --relay 125-125:0 server 4 \
	    | grep "tic rate"

clean:
	rm -rf build
