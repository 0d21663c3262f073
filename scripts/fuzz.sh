#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) with the fuzz preset
# and runs each for a bounded time from its seed corpus in fuzz/corpus/<target>/. Exits non-zero when a
# target finds a crash or breaks an invariant; the input is kept under <build dir>/artifacts/<target>/.
# The whole run takes about FUZZ_TOTAL_SECONDS, shared between the targets; scripts/fuzz_campaign.sh is the
# long run that grows the corpus.
#   FUZZ_TOTAL_SECONDS fuzzing time of all targets together (default 60)
#   FUZZ_SECONDS   run time per target (default: the total shared out, at least 5)
#   FUZZ_BUILD_DIR build folder (default: the preset's build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc 2>/dev/null || echo 2)
build_jobs=$((cores > 6 ? 6 : cores))  # the machine is shared

build_args=()
build="build/fuzz"
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build="$FUZZ_BUILD_DIR"
  build_args=(-B "$build")
fi
cmake --preset fuzz "${build_args[@]}" >/dev/null

targets=()
for src in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j "$build_jobs" --target "${targets[@]}"
total="${FUZZ_TOTAL_SECONDS:-60}"
share=$((total / ${#targets[@]}))
seconds="${FUZZ_SECONDS:-$((share > 5 ? share : 5))}"

status=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch folder so that the committed seeds stay as they are.
  scratch=$(mktemp -d)
  artifacts="$build/artifacts/$target"
  mkdir -p "$artifacts"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$scratch" "fuzz/corpus/$target"; then
    echo "fuzz: $target failed; the input is in $artifacts/" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit "$status"
