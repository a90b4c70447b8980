# How lupdate reads the program's texts; shared by update-translations.sh and check-translations.sh.
# text::Tr and i18n::Tr declare their context with FUND_TR_CONTEXT, tables mark their texts
# with FUND_TRANSLATE_NOOP (src/platform/text/Tr.h). No line numbers, so the .ts changes
# only when texts do.
LUPDATE_OPTIONS=(
  -silent -locations none -I src
  -tr-function-alias "Q_DECLARE_TR_FUNCTIONS+=FUND_TR_CONTEXT,QT_TRANSLATE_NOOP+=FUND_TRANSLATE_NOOP"
)
