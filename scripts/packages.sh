# Sourced by the setup scripts: Debian package installation in one place.
#   missing_packages <package>...     prints those dpkg does not have installed
#   install_packages <who> <package>...
#                                     installs them (as root, or through sudo),
#                                     saying so under the name <who>; nothing
#                                     when none is given

missing_packages() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || printf ' %s' "$p"
    done
}

install_packages() {
    [ $# -gt 1 ] || return 0
    printf '%s: installing' "$1"
    shift
    printf ' %s' "$@"
    echo
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$@"
}
