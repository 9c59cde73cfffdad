# Sourced by the handover benchmarks: build_tree LOG builds the tree's launcher as shipped
# (Release, no tests) and render_form beside it in build/bench, its output in build/bench/LOG;
# the launcher's path is in $tree_autorun.
build_tree() {
  local build=build/bench
  echo "== building autorun and render_form in $build" >&2
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target autorun render_form >"$build/$1" 2>&1 ||
    die "the build failed (see $build/$1)"
  tree_autorun=$build/autorun
}
