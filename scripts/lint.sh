#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over the project's own sources, in
# parallel, with the compile database of a build that compiles each source on
# its own (the sanitizer build unless named; the default build joins them
# into unity units). Fails on any finding.
#   scripts/lint.sh [--all] [--record] [BUILD_DIR]
#
# A source whose inputs are byte for byte those of a clean lint recorded in
# scripts/lint-clean.txt is not linted again: its compile command, every file
# its compile read (the build's dependency file lists them, the system's
# headers included), every .clang-tidy and clang-tidy's version, as one digest
# (scripts/lint-inputs.py). The findings depend on nothing else, so they
# would be none again. After a clean lint, BUILD_DIR/lint-clean.txt holds
# every source's digest; --record also writes it over scripts/lint-clean.txt,
# to be committed with the change. (./test leaves the checkout alone: a
# changed file would give the programs it then packs another commit.) --all
# lints every source all the same.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths as the build wrote them: without links.
root=$(pwd -P)
all=no
write_record=no
while [ $# -gt 0 ]; do
  case "$1" in
    --all) all=yes; shift ;;
    --record) write_record=yes; shift ;;
    *) break ;;
  esac
done
build=${1:-build/asan}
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
own="^$root/(src|standin|tests|fuzz|bench)/"
record=scripts/lint-clean.txt
python3 scripts/lint-inputs.py "$database/compile_commands.json" . "$build" "$own" \
  "$(clang-tidy-14 --version)" >"$database/inputs.txt"
if [ $all = yes ] || [ ! -f "$record" ]; then
  cut -d' ' -f1 "$database/inputs.txt" >"$database/to-lint.txt"
else
  # Lines of the inputs that the record does not hold, as they are.
  grep -v -x -F -f "$record" "$database/inputs.txt" | cut -d' ' -f1 >"$database/to-lint.txt" || true
fi
total=$(wc -l <"$database/inputs.txt")
if [ "$total" -eq 0 ]; then
  echo "lint: the compile database of $build holds none of the project's sources" >&2
  exit 2
fi
count=$(wc -l <"$database/to-lint.txt")
echo "lint: $count of $total sources to lint; the others' inputs are those of a clean lint ($record)"
status=0
if [ "$count" -gt 0 ]; then
  # The sources to lint as one pattern of their full paths.
  files=$(sed -e 's/[][\\.^$*+?(){}|]/\\&/g' -e "s|^|$root/|" "$database/to-lint.txt" | paste -sd'|')
  set +e
  run-clang-tidy -p "$database" -quiet -j "$(nproc)" "^($files)\$" 2>&1 |
    grep -v -E '^(Running clang-tidy in|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter=|clang-tidy-14 |.*NOLINT.*to display errors)'
  status=${PIPESTATUS[0]}
  set -e
fi
if [ "$status" -eq 0 ]; then
  # Every source is clean now: a source without a dependency file ("-")
  # is left out, as its inputs are not known.
  grep -v ' -$' "$database/inputs.txt" | LC_ALL=C sort >"$build/lint-clean.txt" || true
  if [ $write_record = yes ]; then
    cp "$build/lint-clean.txt" "$record"
  elif [ "$count" -gt 0 ]; then
    echo "lint: $record does not hold the $count sources linted clean now; scripts/lint.sh --record writes it"
  fi
fi
exit "$status"
