# Sourced by the distributed benchmarks: mpirun's options for this user (as root it must be
# told that it may run), in root, and a scratch folder, log, removed at exit.
root=()
[ "$(id -u)" = 0 ] && root=(--allow-run-as-root)
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
