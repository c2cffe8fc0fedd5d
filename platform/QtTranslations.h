#pragma once
// Qt's own texts (file dialogs, standard buttons, reader errors) in German
// for a German locale, so that they speak the language of the rest.
#include <QLocale>
#include <QTranslator>
#include <memory>

// Installs Qt's German translations into the application when the locale is
// German and they are found; the translation stays until the returned object
// is destroyed. Nothing for any other language: the program's own texts are
// German, and a third language would only mix.
std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale);
