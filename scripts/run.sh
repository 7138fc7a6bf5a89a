#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it.
#   run.sh          an empty register (made on first start)
#   run.sh --demo   a copy of a sample register with several years of orders
# The program folder (register, settings, documents) is the one the installed package uses,
# outside the build tree, unless --home names another.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
KORVEL_BUILD_TARGETS="korvel2 korvel_document_templates" "$here/scripts/build.sh"
build="${KORVEL_BUILD_DIR:-$here/build}"
home=()
if [[ " $* " != *" --home "* && " $* " != *" --home="* ]]; then
  folder="${XDG_DATA_HOME:-$HOME/.local/share}/korvel2"
  mkdir -p "$folder"
  home=(--home "$folder")
  echo "Папка программы (реестр, настройки, документы): $folder"
  if [ -f "$build/program/korvel2.dat" ] && [ ! -f "$folder/korvel2.dat" ]; then
    echo "В $build/program остался реестр прежних запусков; чтобы работать с ним, перенесите" \
      "korvel2.dat и korvel2.ini оттуда в $folder."
  fi
fi
exec "$build/program/korvel2" "${home[@]}" "$@"
