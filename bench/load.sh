# Busy loops beside the timed starts, for run.sh and run_windows.sh (sourced): BENCH_LOAD of them,
# none by default. start_load before the timed starts; stop_load after them, and on exit.
load_level=${BENCH_LOAD:-0}
[[ $load_level =~ ^[0-9]+$ ]] || { echo "bench: BENCH_LOAD is a number of busy loops" >&2; exit 2; }
load=()
start_load() {
  for _ in $(seq "$load_level"); do
    sh -c 'while :; do :; done' &
    load+=($!)
  done
}
stop_load() {
  ((${#load[@]})) || return 0
  kill "${load[@]}" 2>/dev/null
  wait "${load[@]}" 2>/dev/null || true  # their end by the signal is no failure
  load=()
}
