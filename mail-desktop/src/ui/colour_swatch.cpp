/*
 * Shows a palette colour as a round radio button and gives it a spoken name. The hex string serves
 * twice: it is parsed for the fill and looked up for the accessible name.
 */
#include "ui/colour_swatch.h"

#include "core/ascii.h"
#include "i18n/qt_text.h"
#include "theme/theme.h"

#include <array>
#include <utility>

namespace quillery {

namespace {

struct NamedColour {
    std::string_view hex;
    std::string_view name;  // source text
};

// Every colour the label and account palettes offer.
constexpr std::array<NamedColour, 8> kNamedColours{{{"#4C6FFF", "Azzurro"},
                                                   {"#34A181", "Verde"},
                                                   {"#F2994A", "Arancio"},
                                                   {"#E5484D", "Rosso"},
                                                   {"#B15CF0", "Viola"},
                                                   {"#0EA5B7", "Verde acqua"},
                                                   {"#D6409F", "Rosa"},
                                                   {"#8E8E98", "Grigio"}}};

}  // namespace

// Case doesn't matter, so "#4c6fff" finds the first entry and returns its translated name. A
// colour outside the palette is named by its hex text.
QString colour_name(std::string_view hex) {
    for (const NamedColour& colour : kNamedColours)
        if (colour.hex.size() == hex.size() && ascii::iequals(colour.hex, hex)) return t(colour.name);
    return q(hex);
}

// Text that isn't a valid colour is drawn in the muted text colour. The handler is passed on
// unwrapped, so this function doesn't stop the click from travelling further.
qui::Div colour_swatch(std::string id, std::string_view hex, bool selected, ClickHandler on_click) {
    const Theme& theme = current_theme();
    qui::Div box = qui::div()
                       .id(std::move(id))
                       .size(22)
                       .flex_shrink_0()
                       .relative()
                       .cursor_pointer()
                       .role(qui::AccessibleRole::RadioButton)
                       .accessible_name(colour_name(hex))
                       .accessible_checked(selected)
                       .on_click(std::move(on_click))
                       .child(qui::div().size(22).rounded(9999).bg(parse_hex_color(hex, theme.text_muted)));
    // The ring is 28 px around a 22 px disc, so an offset of (28 - 22) / 2 = 3 px centres it.
    // Being absolute, it doesn't change the layout when the selection moves.
    if (selected)
        std::move(box).child(
            qui::div().absolute().top(-3).left(-3).size(28).rounded(9999).border(2).border_color(theme.text_alt));
    return box;
}

}  // namespace quillery
