#!/usr/bin/env bash
# Makes po/uescape-cli.pot anew from the sources and merges it into each
# catalogue of po/LINGUAS: new messages come in untranslated, changed ones
# fuzzy, for a translator to finish (po/check-catalogues.sh says which).
set -euo pipefail
cd "$(dirname "$0")"
./make-template.sh uescape-cli.pot
for language in $(grep -v '^#' LINGUAS); do
  msgmerge --quiet --update --backup=none "$language.po" uescape-cli.pot
done
