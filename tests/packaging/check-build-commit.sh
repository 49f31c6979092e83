#!/usr/bin/env bash
# The commit written into the programs: git's own description in a checkout,
# "unknown" outside one, even in a folder that lies inside some other
# repository (an unpacked source archive in someone's home repository).
# Usage: check-build-commit.sh CMAKE SCRIPT TEMPLATE SOURCE_DIR WORK_DIR
set -euo pipefail
cmake=$1 script=$2 template=$3 source=$4 work=$5
rm -rf "$work"
mkdir -p "$work"

commit_of() {
  "$cmake" -DSOURCE_DIR="$1" -DGIT="$(command -v git)" -DTEMPLATE="$template" \
    -DOUTPUT="$work/out.cpp" -P "$script"
  sed -n 's/.*kBuildCommit = "\(.*\)";/\1/p' "$work/out.cpp"
}

fail=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $2"
  else
    echo "FAIL: $1: got '$2', expected '$3'" >&2
    fail=1
  fi
}

check "the checkout" "$(commit_of "$source")" "$(git -C "$source" describe --always --dirty --abbrev=12)"
# The build looks again only when what the description depends on changed:
# git's HEAD and index, and each tracked file and folder.
"$cmake" -DSOURCE_DIR="$source" -DGIT="$(command -v git)" -DTEMPLATE="$template" \
  -DOUTPUT="$work/out.cpp" -DSTAMP="$work/stamp" -DDEPFILE="$work/stamp.d" -P "$script"
listed() { grep -qxF "  $1 \\" "$work/stamp.d" || grep -qxF "  $1" "$work/stamp.d"; }
for input in "$(git -C "$source" rev-parse --path-format=absolute --git-path HEAD)" \
  "$(git -C "$source" rev-parse --path-format=absolute --git-path index)" \
  "$source/CMakeLists.txt" "$source/src/version"; do
  if [ -f "$work/stamp" ] && head -1 "$work/stamp.d" | grep -qxF "$work/stamp: \\" && listed "$input"; then
    echo "ok: the lookup depends on $input"
  else
    echo "FAIL: the dependency file does not name $input" >&2
    fail=1
  fi
done
outside=$(mktemp -d)
trap 'rm -rf "$outside"' EXIT
mkdir -p "$outside/plain" "$outside/outer/unpacked"
check "a folder outside any checkout" "$(commit_of "$outside/plain")" unknown
git -C "$outside/outer" init -q
git -C "$outside/outer" -c user.name=t -c user.email=t@t commit -q --allow-empty -m outer
check "a folder inside another repository" "$(commit_of "$outside/outer/unpacked")" unknown
exit $fail
