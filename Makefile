# The two commands of the README, and the helpers they use.
JOBS ?= $(shell nproc)
ARGS ?=
# Seconds each fuzz target runs: make fuzz FUZZTIME=600; the smoke run of make test.
FUZZTIME ?= 60
FUZZSMOKE ?= 5

.PHONY: run test test-release deps release debug testrelease bench fuzz fuzzbuild sheets sweep pins \
	clean

# make run SCREEN=1024x768 (or 320x200) plays a build of that size, in a directory of its own.
RUNDIR = build/release$(if $(filter-out 640x480,$(SCREEN)),-$(SCREEN))
run: deps
	cmake -S . -B $(RUNDIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF \
	    -DKORV_SCREEN=$(SCREEN)
	cmake --build $(RUNDIR) -j$(JOBS)
	cd $(RUNDIR)/data && ../korv $(ARGS)

# A test that hangs fails after CTEST_TIMEOUT seconds instead of holding the run up, or after the
# TIMEOUT tests/CMakeLists.txt gives it (the network runs, and the programs of long tests); a
# selection that finds no test fails too.
CTEST_TIMEOUT ?= 90
CTEST = ctest --output-on-failure --no-tests=error -j$(JOBS) --timeout $(CTEST_TIMEOUT)
# The view and menu tests run at these screen sizes too, beside the build's own 640x480.
MORESCREENS = 320x200 1024x768
empty :=
CMAKESCREENS = $(subst $(empty) $(empty),;,$(strip $(MORESCREENS)))

# One step of a suite: it runs even when a step before it failed, and is named if it fails.
step = echo "=== make $@: $(1)"; ( $(2) ) || failed="$${failed:+$$failed,} $(1)";
# The whole suite in the build DIR, made by make target BUILD: the tests of this screen size,
# those of the others, then every fuzz target briefly from its seeds (a crash in a seed or a
# quick find fails).
# A developer's KORV_BLESS_FRAMES, which makes the golden-frame tests write their goldens instead
# of comparing them, never reaches the suite's tests.
# The tests that failed or skipped in a step (ctest STEP) are named as the step ends, and gathered
# to be named again at the end, where a short tail of the output still shows them. A skip fails
# its step as a failure does: a test that did not run has not passed. The skips are read from the
# step's own JUnit file, which no other ctest in the build directory writes over.
failedtests = $(1)/Testing/failed-tests
skippedtests = $(1)/Testing/skipped-tests
ctests = cd $(1) || exit 1; \
	rm -f Testing/Temporary/LastTestsFailed.log Testing/step-junit.xml Testing/step-skipped; \
	env -u KORV_BLESS_FRAMES $(CTEST) --output-junit Testing/step-junit.xml $(2); status=$$?; \
	awk '/<testcase / { name = $$0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name) } \
	    /^[ \t]*<skipped/ { print "    " name }' Testing/step-junit.xml \
	    2>/dev/null | tee -a Testing/skipped-tests > Testing/step-skipped; \
	if [ -s Testing/step-skipped ]; then echo "make $@: $(3): skipped:"; cat Testing/step-skipped; fi; \
	[ $$status = 0 ] || { echo "make $@: $(3): failed (number:name):"; \
	    sed 's/^/    /' Testing/Temporary/LastTestsFailed.log 2>/dev/null \
	    | tee -a Testing/failed-tests; }; \
	[ $$status = 0 ] && [ ! -s Testing/step-skipped ]
suite = failed=""; rm -f $(call failedtests,$(1)) $(call skippedtests,$(1)); \
	$(call step,$(1) build,$(MAKE) --no-print-directory $(2)) \
	$(call step,$(1) tests,$(call ctests,$(1),-LE '^screen',$(1) tests)) \
	$(foreach s,$(MORESCREENS),$(call step,$(1) $(s) tests,$(call ctests,$(1),-L '^screen$(s)$$',$(1) $(s) tests))) \
	$(if $(3),$(call step,fuzz build,$(MAKE) --no-print-directory fuzzbuild) \
	$(call step,fuzz smoke run,scripts/fuzz-run --fresh build/fuzz $(FUZZSMOKE) $(JOBS))) \
	if [ -s $(call skippedtests,$(1)) ]; then echo "make $@: the skipped tests:" >&2; \
	    cat $(call skippedtests,$(1)) >&2; fi; \
	if [ -n "$$failed" ]; then echo "make $@: failed:$$failed" >&2; \
	    if [ -s $(call failedtests,$(1)) ]; then echo "the failed tests (number:name):" >&2; \
	        cat $(call failedtests,$(1)) >&2; fi; exit 1; fi; \
	echo "make $@: every step passed"

test: deps
	@$(call suite,build/debug,debug,fuzz)

# The same suite in a Release build with the tests; make test-release TYPE=RelWithDebInfo in a
# build of that type (build/test-relwithdebinfo).
TYPE ?= Release
TESTRELDIR = build/test-$(if $(filter-out Release,$(TYPE)),$(shell echo $(TYPE) | tr A-Z a-z),release)
test-release: deps
	@$(call suite,$(TESTRELDIR),testrelease)

fuzz: fuzzbuild
	scripts/fuzz-run build/fuzz $(FUZZTIME) $(JOBS)

# The whole saved-game sweep in the sanitized build: every field of every block of each scene's
# save at its boundary values, each load in a process of its own (make test runs a quick form).
sweep: debug
	cd build/debug/tests && KORV_RENDER_THREADS=1 ./test_app --gtest_also_run_disabled_tests \
	    --gtest_filter='SaveSweep.DISABLED_*'

# The pinned demos of tests/app/pinned recorded again by this build, with their digests: for a
# change in play made on purpose.
pins: debug
	cd build/debug/tests && KORV_RENDER_THREADS=1 ./test_app --gtest_also_run_disabled_tests \
	    --gtest_filter='PinnedDemos.DISABLED_*'

deps:
	scripts/install-deps

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF
	cmake --build build/release -j$(JOBS)

# The sanitized build of make test, with the view and menu tests of the other screen sizes.
debug: deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON \
	    -DKORV_MORE_SCREENS="$(CMAKESCREENS)"
	cmake --build build/debug -j$(JOBS)

testrelease: deps
	cmake -S . -B $(TESTRELDIR) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DKORV_TESTS=ON \
	    -DKORV_MORE_SCREENS="$(CMAKESCREENS)"
	cmake --build $(TESTRELDIR) -j$(JOBS)

# The sample art as PPM pictures to look at, in SHEETS: the sheet writers of the generator's tests,
# disabled by name so that they are no tests of make test.
SHEETS ?= build/sheets
sheets: debug
	mkdir -p $(SHEETS)
	KORV_ART_SHEET=$(abspath $(SHEETS)) build/debug/tests/test_tools \
	    --gtest_also_run_disabled_tests --gtest_filter='*Sheet.DISABLED_*'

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
