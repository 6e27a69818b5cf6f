#!/bin/sh
# Installs what the print test needs and nothing else needs: Debian's CUPS
# with its PDF printer, and pdftotext to read the printed page back.
set -eu
. "$(cd "$(dirname "$0")" && pwd)/../../scripts/packages.sh"
# shellcheck disable=SC2046
install_packages "print setup" $(missing_packages cups printer-driver-cups-pdf poppler-utils)
