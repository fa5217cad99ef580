/*
 * Checks the plain-text form of a formatted text, where a link's address is added in angle
 * brackets if the reader could not see it otherwise. link_text_shows makes that comparison and is
 * tested on its own below; rich_plain_text is tested with whole texts and runs. Run lengths are
 * bytes and have to cover the text exactly.
 */
#include "rich/rich_plain_export.h"

#include <gtest/gtest.h>

#include <string>

#include "rich_fixtures.h"

namespace quillery {
namespace {

TEST(RichPlainText, ALinkWhoseTextHidesItsAddressIsFollowedByIt) {
    struct Case {
        std::string text;
        RichText marks;
        std::string plain;
    };
    const std::string page = "https://esempio.it/pagina";
    // An address counts as shown even if the text leaves out the scheme, uses other letter case or
    // ends in a slash. In the second case the bold "mio" and the plain " sito" share one address,
    // which therefore appears once, before the final dot.
    for (const Case& c : {
             Case{"clicca qui per il sito", RichText{{run(7), run(3, "", page), run(12)}},
                  "clicca qui <https://esempio.it/pagina> per il sito"},
             // One link over runs of several formats is named once, after its last run.
             Case{"il mio sito.", RichText{{run(3), run(3, "b", page), run(5, "", page), run(1)}},
                  "il mio sito <https://esempio.it/pagina>."},
             Case{"vedi esempio.it/pagina", RichText{{run(5), run(17, "", page)}}, "vedi esempio.it/pagina"},
             Case{"vedi HTTPS://Esempio.it/pagina/", RichText{{run(5), run(26, "", page)}},
                  "vedi HTTPS://Esempio.it/pagina/"},
             Case{"scrivi ad anna@esempio.it", RichText{{run(10), run(15, "", "mailto:anna@esempio.it")}},
                  "scrivi ad anna@esempio.it"},
             Case{"scrivimi", RichText{{run(8, "", "mailto:anna@esempio.it")}}, "scrivimi <mailto:anna@esempio.it>"},
             Case{"ab", RichText{{run(1, "b"), run(1, "i")}}, "ab"},
             // Runs that do not fit give the text alone.
             Case{"qui", RichText{{run(2, "", page)}}, "qui"},
         }) {
        EXPECT_EQ(rich_plain_text(c.text, c.marks), c.plain) << c.text;
    }
}

TEST(RichPlainText, TheTextShowsTheAddressWithTheSameLettersAndDigits) {
    EXPECT_TRUE(link_text_shows(" +39 333 123 4567 ", "tel:+393331234567"));
    EXPECT_TRUE(link_text_shows("www.esempio.it", "https://www.esempio.it/"));
    // Part of the address is not enough: the path is missing from the text.
    EXPECT_FALSE(link_text_shows("esempio.it", "https://esempio.it/pagina"));
    EXPECT_FALSE(link_text_shows("", "https://esempio.it"));
    // Both sides are without letters or digits after the scheme, yet a text with nothing to
    // compare never counts as showing its address.
    EXPECT_FALSE(link_text_shows("...", "https://..."));
}

}  // namespace
}  // namespace quillery
