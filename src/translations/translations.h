#pragma once

// The windows' translations, compiled into the program: one per language
// besides English, the language of the sources.

#include <QLocale>
#include <QTranslator>

namespace quillon {

// Loads into translator the translation for the first of locale's languages
// that has one (German for de_DE, de_AT, …). Returns false, translator left
// empty, for English, the C locale or a language without a translation: the
// texts then stay as the sources write them.
bool LoadTranslation(QTranslator &translator, const QLocale &locale);

}  // namespace quillon
