#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over the project's own sources, in
# parallel, with the compile database of a build of them (the default build
# unless named). Fails on any finding.
#   scripts/lint.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing: configure that build first" >&2
  exit 2
fi
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
# The project builds as C++23, which clang 14 knows by its draft name.
sed 's/-std=c++23/-std=c++2b/g' "$build/compile_commands.json" >"$database/compile_commands.json"
# Only the project's own files; the generated tables and the third-party
# sources of a build are left out.
set +e
run-clang-tidy -p "$database" -quiet -j "$(nproc)" "^$PWD/(src|standin|tests|fuzz|bench)/" 2>&1 |
  grep -v -E '^(Running clang-tidy in|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter=|clang-tidy-14 |.*NOLINT.*to display errors)'
status=${PIPESTATUS[0]}
exit "$status"
