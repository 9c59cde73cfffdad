#!/usr/bin/env bash
# The tests, in two tiers.
#   ./test.sh --quick   the quick answer to a change: the shipped build (and both Windows builds,
#                       kept up to date), and the tests labelled quick, each behaviour once
#   ./test.sh           the whole proof, what CI runs: the launcher built twice (as shipped, and
#                       with AddressSanitizer and UndefinedBehaviorSanitizer), every test against
#                       each, the Windows tests (under Wine) and the medium's with the shipped one
set -euo pipefail
cd "$(dirname "$0")"
quick=no
case ${1:-} in
  --quick) quick=yes ;;
  "") ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac
scripts/deps.sh build test medium
./build-windows.sh
variants=(release asan) selection=() tier=""
[[ $quick == yes ]] && variants=(release) selection=(-L quick) tier=" (quick)"
for variant in "${variants[@]}"; do
  flags=(-DCMAKE_BUILD_TYPE=Release)
  [[ $variant == asan ]] && flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DAUTORUN_SANITIZE=ON)
  echo "== $variant build"
  cmake -S . -B "build/$variant" "${flags[@]}" >/dev/null
  cmake --build "build/$variant" -j2
  echo "== $variant tests$tier"
  (cd "build/$variant" && ctest --output-on-failure -j2 --timeout 300 "${selection[@]}")
done
