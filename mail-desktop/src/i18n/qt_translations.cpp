/*
 * Keeps Qt's built-in texts in step with the program's language by swapping a single installed
 * translator. The code is matched whole, so "pt-BR" finds its entry while a bare "pt" falls
 * through to Italian. The current language and its translator live in one shared state without a
 * lock.
 */
#include "i18n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

namespace quillery {

namespace {

// Qt does not take ownership of an installed translator, so it must be kept alive here until it
// has been removed.
struct Installed {
    std::optional<std::string> language;
    std::unique_ptr<QTranslator> translator;  // none for English
};

Installed& installed() {
    static Installed state;
    return state;
}

}  // namespace

std::string qt_translation_name(std::string_view language) {
    if (language == "en") return {};
    if (language == "pt-BR") return "qtbase_pt_BR";
    if (language == "zh-Hans") return "qtbase_zh_CN";
    for (std::string_view own : {"de", "es", "fr", "ja", "nl"})
        if (language == own) return "qtbase_" + std::string(own);
    // Every other code shows the Italian catalogue.
    return "qtbase_it";
}

QLocale qt_locale(std::string_view language) {
    // The first pair spells out its type because the loop deduces the type of the whole list from
    // it.
    for (const auto& [code, name] : {std::pair<std::string_view, const char*>{"en", "en_GB"}, {"de", "de_DE"},
                                     {"es", "es_ES"}, {"fr", "fr_FR"}, {"ja", "ja_JP"}, {"nl", "nl_NL"},
                                     {"pt-BR", "pt_BR"}, {"zh-Hans", "zh_CN"}})
        if (language == code) return QLocale(QString::fromLatin1(name));
    return QLocale(QLocale::Italian, QLocale::Italy);
}

void install_qt_translations(std::string_view language) {
    Installed& state = installed();
    // Without an application nothing is recorded, so the same call made later still does the work.
    if (!QCoreApplication::instance() || state.language == language) return;
    // Recorded before loading, so a language whose file is missing is not tried again until
    // another one has been chosen in between.
    state.language = std::string(language);
    // Removing the old one already sends the dialogs back to English.
    if (state.translator) QCoreApplication::removeTranslator(state.translator.get());
    // Destroyed only after its removal, as Qt would otherwise hold a dangling pointer.
    state.translator.reset();
    const std::string name = qt_translation_name(language);
    if (name.empty()) return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QString::fromStdString(name), folder)) {
        static std::unordered_set<std::string> told;
        // The insertion succeeds only the first time for a name, which limits the message to once
        // per file.
        if (told.insert(name).second)
            std::fprintf(stderr, "Qt: no %s in %s, its dialogs stay in English\n", name.c_str(),
                         folder.toLocal8Bit().constData());
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    // Moving the pointer leaves the translator at the address Qt was given.
    state.translator = std::move(translator);
}

}  // namespace quillery
