/*
 * Fixes the exact HTML that signature_builder_html makes from a set of fields, and the choice of
 * signature by kind and by account. One builder test spells out the whole block, while the others
 * wrap their expected lines with table() and font, so a change to the shared markup has to be made
 * in both places. The remaining tests follow one signature through its kinds and show when an
 * account's older text is used in place of its configuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/account.h"
#include "models/signature.h"

namespace quillery {
namespace {

const std::string font = "font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif";

// Rebuilds the outer table around the given lines. The padding goes with the logo cell: 14 when a
// logo and its coloured bar stand to the left, 0 when logo_cell is empty.
std::string table(const std::string& logo_cell, int padding, const std::string& lines) {
    return "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"" + font +
           ";border-collapse:collapse;\"><tr>" + logo_cell + "<td style=\"padding-left:" + std::to_string(padding) +
           "px;vertical-align:middle;\">" + lines + "</td></tr></table>";
}

TEST(SignatureBuilder, FullBlockIsByteExact) {
    SignatureFields f;
    f.fullName = "Anna Rossi";
    f.role = "CEO";
    f.company = "Acme & Co";
    // The shown number keeps its punctuation, while the tel: link keeps the plus and the digits:
    // "+39 (02) 1234-567" becomes +39021234567.
    f.phone = "+39 (02) 1234-567";
    f.mobile = "333 1234567";
    f.email = "anna@acme.it";
    f.website = "www.acme.it";
    f.address = "Via Roma 1, Milano";
    f.logoURL = "https://acme.it/logo.png";
    f.note = "Riservato";
    // The block is written out instead of calling table(), so a slip in that helper can't hide a
    // change in the output. Escaping applies in attributes too: the company appears as "Acme &amp;
    // Co" in the alt text and in the body.
    const std::string expected =
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"font-family:-apple-system,'Helvetica "
        "Neue',Helvetica,Arial,sans-serif;border-collapse:collapse;\"><tr>"
        "<td style=\"padding-right:14px;vertical-align:middle;\"><img src=\"https://acme.it/logo.png\" alt=\"Acme "
        "&amp; Co\" width=\"64\" style=\"display:block;width:64px;height:auto;border:0;\"></td>"
        "<td style=\"width:3px;background:#34A181;border-radius:2px;\"></td>"
        "<td style=\"padding-left:14px;vertical-align:middle;\">"
        "<div style=\"font-size:15px;font-weight:600;color:#18181b;\">Anna Rossi</div>"
        "<div style=\"font-size:13px;color:#5f5f69;margin-top:2px;\">CEO \u00B7 Acme &amp; Co</div>"
        "<div style=\"font-size:12px;color:#5f5f69;margin-top:8px;line-height:1.6;\">"
        "T <a href=\"tel:+39021234567\" style=\"color:#18181b;text-decoration:none;\">+39 (02) 1234-567</a>"
        "&nbsp;&nbsp;\u00B7&nbsp;&nbsp;"
        "M <a href=\"tel:3331234567\" style=\"color:#18181b;text-decoration:none;\">333 1234567</a></div>"
        "<div style=\"font-size:12px;color:#5f5f69;margin-top:0px;line-height:1.6;\">"
        "<a href=\"mailto:anna@acme.it\" style=\"color:#34A181;text-decoration:none;\">anna@acme.it</a>"
        "&nbsp;&nbsp;\u00B7&nbsp;&nbsp;"
        "<a href=\"https://www.acme.it\" style=\"color:#34A181;text-decoration:none;\">www.acme.it</a></div>"
        "<div style=\"font-size:12px;color:#8e8e98;margin-top:2px;\">Via Roma 1, Milano</div>"
        "</td></tr></table>"
        "<div style=\"font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif;font-size:10px;"
        "color:#8e8e98;margin-top:12px;max-width:520px;line-height:1.4;\">Riservato</div>";
    EXPECT_EQ(signature_builder_html(f), expected);
    // Checks the length of the test's own constant, which the other expected strings are built
    // from.
    EXPECT_EQ(font.size(), 69u);
}

TEST(SignatureBuilder, NoteOnlyGivesAnEmptyTextCell) {
    SignatureFields f;
    f.note = "Solo nota";
    // The table is emitted even with nothing to put in it, and the note follows it as a separate
    // block, outside the table.
    EXPECT_EQ(signature_builder_html(f),
              table("", 0, "") + "<div style=\"" + font +
                  ";font-size:10px;color:#8e8e98;margin-top:12px;max-width:520px;line-height:1.4;\">Solo nota</div>");
}

TEST(SignatureBuilder, EscapesAndSchemesAndDialStrings) {
    SignatureFields f;
    // With no company beside it, the role stands alone without the middle dot.
    f.role = "Capo <\"ufficio\">";
    // The link keeps the plus and any numeric character in the Unicode sense, so the superscript
    // three and the half survive while the space, hyphen and x are dropped.
    f.mobile = "+39 \u00B3\u00BD-x";
    f.website = "http://acme.it/a?b=1&c=2";
    // An accent that is not a hex colour is replaced by the default #34A181, so its quotes never
    // reach the style attribute.
    f.accentHex = "\"red\"";
    EXPECT_EQ(signature_builder_html(f),
              table("", 0,
                    "<div style=\"font-size:13px;color:#5f5f69;margin-top:2px;\">Capo &lt;&quot;ufficio&quot;&gt;</div>"
                    "<div style=\"font-size:12px;color:#5f5f69;margin-top:8px;line-height:1.6;\">"
                    "M <a href=\"tel:+39\u00B3\u00BD\" style=\"color:#18181b;text-decoration:none;\">+39 "
                    "\u00B3\u00BD-x</a></div>"
                    "<div style=\"font-size:12px;color:#5f5f69;margin-top:0px;line-height:1.6;\">"
                    "<a href=\"http://acme.it/a?b=1&amp;c=2\" style=\"color:#34A181;text-decoration:none;\">"
                    "acme.it/a?b=1&amp;c=2</a></div>"));
}

TEST(SignatureBuilder, LinksWithoutTelephonesAndAnApostropheInTheLogoText) {
    SignatureFields f;
    // The builder does not trim: a name of three spaces still gets its line.
    f.fullName = "   ";
    // The apostrophe stays unescaped, which is valid because the attributes are enclosed in double
    // quotes.
    f.company = "L'Officina";
    f.website = "HTTPS://Acme.it";
    f.logoURL = "HTTPS://acme.it/logo.png";
    f.accentHex = "#112233";
    EXPECT_EQ(signature_builder_html(f),
              table("<td style=\"padding-right:14px;vertical-align:middle;\"><img src=\"HTTPS://acme.it/logo.png\" alt=\"L'Officina\" "
                    "width=\"64\" style=\"display:block;width:64px;height:auto;border:0;\"></td>"
                    "<td style=\"width:3px;background:#112233;border-radius:2px;\"></td>",
                    14,
                    "<div style=\"font-size:15px;font-weight:600;color:#18181b;\">   </div>"
                    "<div style=\"font-size:13px;color:#5f5f69;margin-top:2px;\">L'Officina</div>"
                    "<div style=\"font-size:12px;color:#5f5f69;margin-top:8px;line-height:1.6;\">"
                    "<a href=\"https://HTTPS://Acme.it\" style=\"color:#112233;text-decoration:none;\">HTTPS://Acme.it</a>"
                    "</div>"));
}

TEST(Signature, FormsByKind) {
    AccountSignature s;
    s.kind = SignatureKind::text;
    // The html member is filled but ignored while the kind is text, and the empty text gives no
    // signature. Two spaces do count as one, since plain text is tested for emptiness and not for
    // blankness.
    s.html = "<b>x</b>";
    EXPECT_FALSE(signature_html(s));
    EXPECT_FALSE(signature_plain_text(s));
    s.text = "  ";
    EXPECT_EQ(signature_plain_text(s), "  ");

    s.kind = SignatureKind::html;
    // For HTML, blank does mean missing. Otherwise the markup is returned untouched, outer spaces
    // included, and the plain form is made from it by stripping and trimming, not from the text
    // member still holding two spaces.
    s.html = " \n ";
    EXPECT_FALSE(signature_html(s));
    s.html = " <p>Ciao</p> ";
    EXPECT_EQ(signature_html(s), " <p>Ciao</p> ");
    EXPECT_EQ(signature_plain_text(s), "Ciao");

    s.kind = SignatureKind::builder;
    s.fields = default_signature_fields();
    // A blank phone and the preset accent colour don't count as content, so the builder kind
    // yields nothing.
    s.fields.phone = "  ";
    EXPECT_TRUE(signature_fields_empty(s.fields));
    EXPECT_FALSE(signature_html(s));
    EXPECT_FALSE(signature_plain_text(s));

    // Kind none wins over fields that are filled in.
    s.kind = SignatureKind::none;
    s.fields.fullName = "Anna";
    EXPECT_FALSE(signature_html(s));
}

TEST(Signature, AccountWithoutConfigUsesTheOlderText) {
    Account account;
    AccountSignature none = account_signature(account);
    EXPECT_EQ(none.kind, SignatureKind::none);
    EXPECT_TRUE(none.includeInReplies);
    EXPECT_EQ(none.fields.accentHex, "#34A181");

    // The older text becomes a signature of kind text even when it is just spaces, and comes back
    // unchanged.
    account.signature = "  ";
    EXPECT_EQ(account_signature(account).kind, SignatureKind::text);
    EXPECT_EQ(signature_plain_text(account_signature(account)), "  ");

    AccountSignature configured;
    configured.kind = SignatureKind::html;
    configured.html = "<i>x</i>";
    configured.includeInReplies = false;
    // Once a configuration is set it is returned whole, including includeInReplies as false, and
    // the older text still on the account is ignored.
    account.signatureConfig = configured;
    EXPECT_EQ(account_signature(account), configured);
}

}  // namespace
}  // namespace quillery
