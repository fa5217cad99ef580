// The writing-style page's texts that do not need a window: how long ago the
// last analysis was, the short local date, the rounding of the figures and
// which contacts a search keeps.
#include "i18n/translator.h"
#include "style_page/style_contacts.h"
#include "style_page/style_items.h"
#include "style_page/style_time_text.h"

#include <date/date.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// The zone is named outright, so expected texts do not depend on the zone of the machine running
// the tests. locate_zone throws if the name is not in the zone database, and kNoon calls this
// while the program is still initialising its globals.
const date::time_zone* rome() { return date::locate_zone("Europe/Rome"); }

// 2025-03-10 12:00 in Rome.
const StyleMoment kNoon = rome()->to_sys(date::local_days{date::year{2025} / 3 / 10} + 12h);

TEST(StyleTimeText, ElapsedSecondsThenCalendarDays) {
    // The installed catalogue outlives the test, so the Italian one is put back after the English
    // check at the end.
    install_catalog(load_catalog("it"));
    struct Case {
        std::chrono::seconds ago;
        std::string text;
    };
    // Units are cut down, not rounded: 119 s is still 1 minute, and 13 days are still one week.
    // Months and years count as whole spans: 45 days reach back to 24 January, two month names
    // away, yet give one month; 800 days reach 31 December 2022 and give 2 years, not 3.
    const std::vector<Case> cases{
        {-5s, "ora"},
        {0s, "ora"},
        {1s, "1 secondo fa"},
        {59s, "59 secondi fa"},
        {60s, "1 minuto fa"},
        {119s, "1 minuto fa"},
        {3599s, "59 minuti fa"},
        {90min, "1 ora fa"},
        {11h, "11 ore fa"},
        {13h, "ieri"},  // 23:00 of the day before: yesterday by the calendar
        {std::chrono::hours(24 * 6), "6 giorni fa"},
        {std::chrono::hours(24 * 13), "la settimana scorsa"},
        {std::chrono::hours(24 * 14), "2 settimane fa"},
        {std::chrono::hours(24 * 45), "il mese scorso"},
        {std::chrono::hours(24 * 90), "3 mesi fa"},
        {std::chrono::hours(24 * 400), "l'anno scorso"},
        {std::chrono::hours(24 * 800), "2 anni fa"},
    };
    for (const Case& c : cases) EXPECT_EQ(relative_time_text_at(kNoon - c.ago, kNoon, rome()), c.text) << c.ago.count();
    install_catalog(load_catalog("en"));
    EXPECT_EQ(relative_time_text_at(kNoon - 14 * 24h, kNoon, rome()), "2 weeks ago");
    install_catalog(load_catalog("it"));
}

TEST(StyleTimeText, ShortLocalDateTime) {
    EXPECT_EQ(format_local_short_datetime_in(kNoon + 5min, rome()), "10/03/25, 12:05");
    // Noon plus 12 hours is midnight: the date must move on with it, and the hour reads 00, not
    // 24.
    EXPECT_EQ(format_local_short_datetime_in(kNoon + 12h, rome()), "11/03/25, 00:00");
}

TEST(StyleFigures, RoundHalvesAwayFromZeroAndNotANumberToZero) {
    // Rounding halves to even would give 62 here and 14 for 14.5.
    EXPECT_EQ(rounded_figure(62.5), 63);
    EXPECT_EQ(rounded_figure(0.4), 0);
    EXPECT_EQ(rounded_figure(14.5), 15);
    // Adding a half and flooring would give -2, so the negative half needs its own check.
    EXPECT_EQ(rounded_figure(-2.5), -3);
    // Converting NaN or infinity to an integer is undefined in C++, so both need an answer before
    // any cast.
    EXPECT_EQ(rounded_figure(std::nan("")), 0);
    EXPECT_EQ(rounded_figure(std::numeric_limits<double>::infinity()), 0);
}

ContactStyle contact(std::string address, std::optional<std::string> name = std::nullopt) {
    ContactStyle c;
    c.address = std::move(address);
    c.name = std::move(name);
    return c;
}

std::vector<std::string> addresses(const std::vector<const ContactStyle*>& shown) {
    std::vector<std::string> out;
    for (const ContactStyle* c : shown) out.push_back(c->address);
    return out;
}

TEST(StyleContacts, SearchFoldsCaseAndAccentsOverNameAndAddress) {
    WritingStyleProfile profile;
    profile.contacts = {contact("pm@studio.it", "José Pérez"), contact("anna@x.it", "Anna"),
                        contact("jose.luis@x.it"), contact("ufficio@jose.example", "Ufficio")};
    // The query is trimmed and folded to "jose", which then matches a name, the part before the @
    // and a domain; only Anna drops out.
    EXPECT_EQ(addresses(shown_contacts(profile, "  JOSE ")),
              (std::vector<std::string>{"pm@studio.it", "jose.luis@x.it", "ufficio@jose.example"}));
    EXPECT_EQ(addresses(shown_contacts(profile, "pérez")), std::vector<std::string>{"pm@studio.it"});
    EXPECT_TRUE(shown_contacts(profile, "nessuno").empty());
    // A query of blanks trims to nothing and filters nothing.
    EXPECT_EQ(shown_contacts(profile, "   ").size(), 4u);
}

TEST(StyleContacts, AtMostEightyRowsInStoredOrder) {
    WritingStyleProfile profile;
    for (int i = 0; i < 200; ++i) profile.contacts.push_back(contact("c" + std::to_string(i) + "@x.it"));
    const auto shown = shown_contacts(profile, "");
    ASSERT_EQ(shown.size(), 80u);
    // c79 at the end shows the cap keeps the first 80 stored rows; sorting by address would put
    // c10 right after c1.
    EXPECT_EQ(shown.front()->address, "c0@x.it");
    EXPECT_EQ(shown.back()->address, "c79@x.it");
    EXPECT_EQ(shown_contacts(profile, "c1").size(), 80u);  // c1, c10..c19, c100..c199: cut at 80
}

}  // namespace
}  // namespace quillery::test
