# Sourced by the benchmarks: install_missing TOOL... installs, from Debian's archive,
# each tool whose command is missing. A tool is named COMMAND, for a package of the same
# name, or COMMAND=PACKAGE. For the benchmarks' reference and profiling tools only; the
# project's own needs are in scripts/install-deps.sh.
install_missing() {
    local need=() tool sudo=""
    for tool in "$@"; do
        command -v "${tool%%=*}" >/dev/null || need+=("${tool#*=}")
    done
    [ ${#need[@]} -eq 0 ] && return 0
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}
