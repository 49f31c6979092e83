#!/usr/bin/env bash
# The lint's record skips a source only while every input of its findings is
# unchanged: a digest that moves with the source, a header it includes, its
# compile command, a .clang-tidy or clang-tidy's version, and stays the same
# in another checkout of the same files.
#   lint-inputs.sh SCRIPT WORK_DIR
set -euo pipefail
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work/checkout/src" "$work/checkout/build"

# A checkout with one source, its header and a build of it.
make_checkout() {
  local top=$1
  printf '#include "a.h"\nint f() { return A; }\n' >"$top/src/a.cpp"
  printf '#define A 1\n' >"$top/src/a.h"
  printf 'Checks: -*,bugprone-*\n' >"$top/.clang-tidy"
  cat >"$top/build/compile_commands.json" <<JSON
[{"directory": "$top/build", "file": "$top/src/a.cpp",
  "command": "c++ -I$top/src -DOUT=\\"$top/build/bin\\" -o a.o -c $top/src/a.cpp"}]
JSON
  printf 'a.o: %s/src/a.cpp \\\n %s/src/a.h\n' "$top" "$top" >"$top/build/a.o.d"
}

digest() {  # digest [TOP] [VERSION]
  local top=${1:-$work/checkout}
  python3 "$script" "$top/build/compile_commands.json" "$top" "$top/build" "^$top/src/" \
    "${2:-clang-tidy 14}" | awk '$1 == "src/a.cpp" { print $2 }'
}

fail() { echo "FAIL: $*" >&2; exit 1; }

make_checkout "$work/checkout"
first=$(digest)
[ -n "$first" ] && [ "$first" != "-" ] || fail "no digest for a built source: '$first'"
[ "$(digest)" = "$first" ] || fail "the same inputs give another digest"

mkdir -p "$work/elsewhere/src" "$work/elsewhere/build"
make_checkout "$work/elsewhere"
[ "$(digest "$work/elsewhere")" = "$first" ] || fail "another checkout of the same files differs"

[ "$(digest "$work/checkout" "clang-tidy 15")" != "$first" ] || fail "clang-tidy's version is not an input"

# Each change, made and undone: the digest moves with it and comes back.
changes=(
  "the source|src/a.cpp|int g();"
  "an included header|src/a.h|#define B 2"
  "the .clang-tidy|.clang-tidy|CheckOptions: []"
)
for change in "${changes[@]}"; do
  IFS='|' read -r what file line <<<"$change"
  cp "$work/checkout/$file" "$work/saved"
  echo "$line" >>"$work/checkout/$file"
  [ "$(digest)" != "$first" ] || fail "a change to $what leaves the digest"
  mv "$work/saved" "$work/checkout/$file"
  [ "$(digest)" = "$first" ] || fail "undoing the change to $what does not give the digest back"
done

printf 'Checks: -*\n' >"$work/checkout/src/.clang-tidy"
[ "$(digest)" != "$first" ] || fail "a .clang-tidy of a subfolder is not an input"
rm "$work/checkout/src/.clang-tidy"

sed -i 's/ -o a.o/ -O2 -o a.o/' "$work/checkout/build/compile_commands.json"
[ "$(digest)" != "$first" ] || fail "a change of the compile command leaves the digest"

rm "$work/checkout/build/a.o.d"
[ "$(digest)" = "-" ] || fail "a source without a dependency file has a digest"
echo "the digests move with every input and only with them"
