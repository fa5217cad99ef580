// Qt's own texts (the file dialogs' "Look in", "Save", "Cancel") in the
// program's language, from the translations Qt ships beside its libraries.
#pragma once

#include <QLocale>

#include <string>
#include <string_view>

namespace quillery {

// The name of Qt's translation file for a catalogue code ("pt-BR" is Qt's
// "qtbase_pt_BR", "zh-Hans" its "qtbase_zh_CN"; a code without a catalogue
// of its own shows the Italian one, so Qt's Italian); empty for English,
// which Qt speaks without one.
std::string qt_translation_name(std::string_view language);

// The locale Qt writes dates and numbers in for a catalogue code: English is
// British, as the English catalogue is; a code without a catalogue of its own
// is Italian.
QLocale qt_locale(std::string_view language);

// Installs Qt's translation for the language in place of the one installed
// before, so open dialogs change language with the program. A language Qt has
// no file for leaves its texts in English, said once on standard error.
// Nothing is done before the application object exists.
void install_qt_translations(std::string_view language);

}  // namespace quillery
