// What the language checks look for while the program runs in another
// language: texts that reach the translator without an entry in the
// installed catalogue, and Italian source texts that reach the screen
// without passing through it.
#pragma once

#include "qui/window.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace quillery::testing {

// Where each missed text was first met ("inbox › menu filter-period").
using MissedTexts = std::map<std::string, std::string>;

// Records, while it lives, every text the translator finds no entry for,
// and the untranslated texts it is shown.
class MissingTextRecorder {
public:
    MissingTextRecorder();
    ~MissingTextRecorder();
    MissingTextRecorder(const MissingTextRecorder&) = delete;
    MissingTextRecorder& operator=(const MissingTextRecorder&) = delete;

    // Names the place the texts met from now on are charged to.
    void at(std::string where) { where_ = std::move(where); }
    const std::string& where() const { return where_; }
    void record(std::string_view text);
    // An Italian source text drawn as it is.
    void record_shown(const std::string& text, const std::string& where) { shown_.try_emplace(text, where); }
    const MissedTexts& missed() const { return missed_; }
    const MissedTexts& shown() const { return shown_; }

private:
    std::string where_;
    MissedTexts missed_;
    MissedTexts shown_;
};

// The texts of a drawn window (text runs and accessible names) that are
// Italian source texts of the installed catalogue with a different
// translation: shown as written in the code.
std::set<std::string> untranslated_on_screen(const qui::Window& window);

// "  "text"  (where)" lines, one per text.
std::string describe(const MissedTexts& texts);

}  // namespace quillery::testing
