#!/usr/bin/env bash
# Renders the program's icon from resources/Graphics/Torvane.svg (Debian
# librsvg2-bin) into the hicolor theme's sizes that cmake --install puts under
# <prefix>/share/icons/hicolor/: NxN/apps/torvane.png, with transparency.
set -euo pipefail
cd "$(dirname "$0")/../resources"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" Graphics/Torvane.svg -o "icons/hicolor/${size}x${size}/apps/torvane.png"
done
