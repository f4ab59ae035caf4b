#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: packages already present are not touched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-odbc libqt6opengl6-dev libgl-dev
  libzint-dev libzxing-dev libdmtx-dev libgsf-1-dev
  libsqlite3-dev unixodbc unixodbc-dev odbcinst libsqliteodbc tdsodbc
  qtkeychain-qt6-dev dbus dbus-x11 gnome-keyring
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils ghostscript
  python3 python3-xlrd libreoffice-calc-nogui
  fonts-dejavu-core fonts-liberation2
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
