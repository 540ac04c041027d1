#!/usr/bin/env bash
# Runs every fuzz target (or those named) for a number of executions and
# writes a summary of the executions made and the findings.
#
#   fuzz/run_long.sh [-r RUNS] [-w WORKERS] [-b BUILD_DIR] [-o OUT_DIR] [target...]
#
# RUNS (default 10,000,000) is the total for each target, shared among
# WORKERS processes (default 4) that fuzz one target at a time over one
# working corpus. The working corpora start from fuzz/corpus/<target>/ and
# grow in OUT_DIR (default build-fuzz/long-run); the committed corpus is
# never written. Findings (crash-*, leak-*, timeout-*, oom-*) land in
# OUT_DIR/<target>/findings/. The build dir is configured with clang when it
# is missing. Exit status 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

runs=10000000
workers=4
build_dir=build-fuzz
out_dir=
while getopts "r:w:b:o:" option; do
  case $option in
    r) runs=$OPTARG ;;
    w) workers=$OPTARG ;;
    b) build_dir=$OPTARG ;;
    o) out_dir=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
out_dir=${out_dir:-$build_dir/long-run}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
all_targets=(fuzz_ini fuzz_definition fuzz_code_blocks fuzz_lookups
             fuzz_patch_character)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
    -DZENDRI_BUILD_FUZZ=ON -DZENDRI_BUILD_UI=OFF -DZENDRI_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" -j "$workers" --target "${targets[@]}"
bin_dir=$(cd "$build_dir" && pwd)/bin

# Inputs longer than this are cut. The lookups target splits one input
# into two files, so it gets more room; patch files are cut short, since
# every marker search costs a pass over the whole input.
max_len_of() {
  case $1 in
    fuzz_lookups) echo 8192 ;;
    fuzz_code_blocks) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

summary="$out_dir/summary.txt"
echo "target executions seconds findings" > "$summary"
found_any=0
for target in "${targets[@]}"; do
  work="$out_dir/$target"
  mkdir -p "$work/corpus" "$work/findings" "$work/logs"
  per_worker=$(( (runs + workers - 1) / workers ))
  start=$(date +%s)
  pids=()
  for worker in $(seq 1 "$workers"); do
    # Each worker works in the findings folder, so its artifacts land there.
    ( cd "$work/findings" &&
      exec "$bin_dir/$target" -runs="$per_worker" \
        -max_len="$(max_len_of "$target")" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -reload=60 \
        "$work/corpus" "$source_dir/fuzz/corpus/$target" \
        > "$work/logs/worker-$worker.log" 2>&1 ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  seconds=$(( $(date +%s) - start ))
  executions=$(cat "$work"/logs/worker-*.log |
    sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{ total += $1 } END { print total + 0 }')
  findings=$(find "$work/findings" -maxdepth 1 -type f | wc -l)
  [ "$findings" -eq 0 ] || found_any=1
  echo "$target $executions $seconds $findings" | tee -a "$summary"
done
column -t "$summary"
exit $found_any
