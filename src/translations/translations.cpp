#include "translations/translations.h"

#include <QString>

namespace quillon {

bool LoadTranslation(QTranslator &translator, const QLocale &locale) {
    // The C locale's language list is "C": it finds no file, as English.
    return translator.load(locale, QStringLiteral("quillon"), QStringLiteral("_"), QStringLiteral(":/i18n"));
}

}  // namespace quillon
