#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale) {
  if (locale.language() != QLocale::German) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  // "qt" gathers the catalogues of every Qt module (qtbase_de and the rest).
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get()))
    return nullptr;
  return translator;
}
