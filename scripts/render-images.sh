#!/usr/bin/env bash
# Renders the button pictures from their SVG sources (Debian librsvg2-bin):
# Name.png at 16 px, Name-20.png at 20 px and Name@2x.png at 32 px, with transparency.
set -euo pipefail
cd "$(dirname "$0")/../resources/Graphics/Images"
for source in src/*.svg; do
  name=$(basename "$source" .svg)
  rsvg-convert -w 16 -h 16 "$source" -o "$name.png"
  rsvg-convert -w 20 -h 20 "$source" -o "$name-20.png"
  rsvg-convert -w 32 -h 32 "$source" -o "$name@2x.png"
done
