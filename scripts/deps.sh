#!/usr/bin/env bash
# Installs every Debian 12 package the build, the checks, the program, the
# tests and the benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-webengine-dev
  qt6-5compat-dev libquazip1-qt6-dev zlib1g-dev libgl-dev libssl-dev libxcb1-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml
  qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-platform
  qml6-module-qtquick-dialogs qml6-module-qtwebengine qml6-module-qttest
  libqt6sql6-sqlite libsqlite3-dev libqt6svg6 fonts-crosextra-carlito
  xvfb xauth libgl1-mesa-dri sqlite3 microsocks tinyproxy libx11-dev libxtst-dev openbox
  poppler-utils tshark zip unzip python3 openssl clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections || true
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
