#!/usr/bin/env bash
# Brings translations/housingfund_ru.ts up to date with the texts of src/ and tools/: new
# texts are added as unfinished, texts gone from the code are dropped. Then fill in the
# Russian of every unfinished entry (Qt Linguist: linguist translations/housingfund_ru.ts,
# or by hand: write the text into <translation> and remove type="unfinished").
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
# shellcheck source=scripts/lupdate-options.sh
source scripts/lupdate-options.sh
"$LUPDATE" "${LUPDATE_OPTIONS[@]}" -no-obsolete src tools -ts translations/housingfund_ru.ts "$@"
