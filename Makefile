# Front door: the usual verbs over the CMake presets.
.PHONY: all run test asan tsan bench format deps

all:
	cmake --preset default && cmake --build --preset default

deps:
	scripts/install-deps

run:
	scripts/run

test:
	scripts/test

asan:
	cmake --preset asan && cmake --build --preset asan && ctest --preset asan -L unit

tsan:
	cmake --preset tsan && cmake --build --preset tsan && ctest --test-dir build/tsan -L unit

bench: all
	for b in build/default/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
