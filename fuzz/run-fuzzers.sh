#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own tree and runs each for a
# bounded time, starting from the committed seeds. Exits 77 (skipped) when no
# clang with libFuzzer is installed.
#   fuzz/run-fuzzers.sh [seconds per target]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz

clangxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$clangxx" ]; then
  echo "no clang++: fuzzing skipped"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "$clangxx has no libFuzzer runtime (libclang-rt-14-dev): fuzzing skipped"
  exit 77
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$clangxx" -DCINDRAL_BUILD_FUZZERS=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target fuzzers

total=0
for target in numbers keyrules writer reader; do
  # New inputs go to the tree's own corpus; the committed seeds stay as they are.
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  log="$build/fuzz_$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/${target}-" \
      "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target FAILED; the input is in $build/artifacts/"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  seed=$(sed -n 's/^INFO: Seed: *//p' "$log")
  echo "fuzz_$target: $runs executions in ${seconds}s, seed $seed, no failure"
  total=$((total + runs))
done
echo "fuzzing: $total executions in all"
