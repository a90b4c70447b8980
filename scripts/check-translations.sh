#!/usr/bin/env bash
# Fails when a text of the program has no Russian translation in translations/housingfund_ru.ts,
# or the .ts holds a text the program no longer has. Reads the code into a copy of the .ts, so
# the repository is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
# shellcheck source=scripts/lupdate-options.sh
source scripts/lupdate-options.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp translations/housingfund_ru.ts "$work/check.ts"
"$LUPDATE" "${LUPDATE_OPTIONS[@]}" src tools -ts "$work/check.ts" >"$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log"; exit 1; }
# one message per block: report the source of every block that is not finished
report=$(awk '
  /<message/ { block = ""; inmsg = 1 }
  inmsg { block = block $0 "\n" }
  /<\/message>/ {
    inmsg = 0
    if (block ~ /type="unfinished"/) kind = "untranslated"
    else if (block ~ /type="(vanished|obsolete)"/) kind = "no longer in the code"
    else next
    match(block, /<source>[^<]*<\/source>/)
    print "  " kind ": " substr(block, RSTART + 8, RLENGTH - 17)
  }' "$work/check.ts")
# a text lupdate filed under the class name was written without the full name: it is looked up
# under "Fund" at run time and would never be shown translated
stray=$(grep -oE '<name>([A-Za-z0-9_]+::)*Tr</name>' "$work/check.ts" | sed -E 's/<\/?name>//g' | sort -u || true)
if [ -n "$stray" ]; then
  report="$report
  texts under \"$stray\": write fund::i18n::Tr::tr(...) or fund::text::Tr::tr(...) in full"
fi
if [ -n "$report" ]; then
  echo "translations/housingfund_ru.ts is not up to date with the program's texts:"
  echo "$report"
  echo
  echo "Run scripts/update-translations.sh, write the Russian of each new text into"
  echo "translations/housingfund_ru.ts (remove its type=\"unfinished\"), and commit the .ts."
  exit 1
fi
echo "translations/housingfund_ru.ts: every text translated"
