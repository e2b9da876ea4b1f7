#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ordavo needs.
# Only the missing packages are installed, so a second run costs a second.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang
  # user interface, and printing to PDF files (cairo and Pango draw them)
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libwebkit2gtk-4.0-dev libcairo2-dev libpango1.0-dev
  # whether a named display answers before the toolkit starts on it
  libx11-dev libwayland-dev
  # image codecs
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  # database
  libsqlite3-dev libsqlcipher-dev libssl-dev
  # scanning and barcodes
  libsane-dev sane-utils libzxing-dev libzint-dev zint
  # recognition data and fonts
  libeigen3-dev libfreetype-dev libfontconfig-dev fontconfig fonts-liberation
  fonts-dkg-handwriting fonts-breip fonts-comic-neue fonts-bwht hershey-fonts-data
  fonts-femkeklaver fonts-klee fonts-seto fonts-yozvox-yozfont fonts-yusei-magic fonts-cabinsketch
  fonts-dancingscript fonts-leckerli-one fonts-kaushanscript
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick libtiff-tools sqlite3 sqlcipher
  # reading printed PDF files back in tests (pdftotext, pdftoppm, pdfinfo)
  poppler-utils
  # the locale sources the tests build their locales from (with localedef)
  locales
  # the report pages' check (html.parser)
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
