// The signature editor's behaviour: kinds keep their texts, the builder's
// conversion to HTML, the file import with its size limit and its stale
// results, paste, the demo words, and which preview images may be fetched.
#include "account_window.h"
#include "accounts/account_saving.h"
#include "accounts/account_signature.h"
#include "accounts/preview_images.h"
#include "qui/clipboard.h"
#include "signatures/signature_editor.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Opens the signature sheet of account a1 on construction, so a test can use form() at once. Demo
// mode is the default here.
struct SignatureWindow : AccountWindow {
    explicit SignatureWindow(bool demo = true) : AccountWindow(demo) {
        app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    }
};

// Binary mode keeps bytes as given, even an invalid UTF-8 sequence. The temporary stream closes at
// the end of its statement, so the file is complete when the path is returned.
std::filesystem::path write_file(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    const auto path = folder.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(SignatureEditor, KindsKeepTheirTextsAndAreSavedTogether) {
    SignatureWindow w;
    AccountForm& f = w.form();
    // The builder, HTML and text inputs are filled between switches of kind; a switch must leave
    // the other inputs alone, so the role typed first is still there at the end.
    set_signature_kind(w.form(), w.app(), SignatureKind::builder);
    f.signature_role_input->set_input_text("Tecnico");
    f.signature_html_input->set_input_text("<b>vecchio</b>");
    set_signature_kind(w.form(), w.app(), SignatureKind::text);
    f.signature_text_input->set_input_text("  ");
    set_signature_kind(w.form(), w.app(), SignatureKind::builder);
    EXPECT_EQ(f.signature_role_input->text(), "Tecnico");
    set_signature_kind(w.form(), w.app(), SignatureKind::text);
    const AccountSignature shown = signature_from_form(f);
    EXPECT_EQ(signature_html(shown), std::optional<std::string>("<div>  </div>"));  // spaces are a signature
    save_signature(w.form(), w.app(), "a1");
    EXPECT_FALSE(w.app().sheet);
    // Read back from the store: the builder fields and the HTML land in signatureConfig although
    // the text kind was selected, while the text itself goes to signature.
    const Account stored = **w.harness.store->account_by_id("a1");
    ASSERT_TRUE(stored.signatureConfig);
    EXPECT_EQ(stored.signatureConfig->fields.role, "Tecnico");
    EXPECT_EQ(stored.signatureConfig->html, "<b>vecchio</b>");
    EXPECT_EQ(stored.signature, "  ");
    EXPECT_EQ(w.app().accounts.front().signatureConfig, stored.signatureConfig);  // no stale copy shown
}

TEST(SignatureEditor, ConversionReplacesTheHtmlEvenFromBlankFields) {
    SignatureWindow w;
    AccountForm& f = w.form();
    for (const TextInputHandle* input : {&f.signature_full_name_input, &f.signature_email_input, &f.signature_website_input})
        (*input)->set_input_text("");
    f.signature_html_input->set_input_text("<p>a mano</p>");
    convert_builder_to_html(w.form(), w.app());
    EXPECT_EQ(f.signature_draft.kind, SignatureKind::html);
    // The expected HTML comes from the same builder function, fed with the form's current fields,
    // so this fixes where the result goes and not its markup.
    EXPECT_EQ(f.signature_html_input->text(), signature_builder_html(signature_from_form(f).fields));
    EXPECT_EQ(f.signature_html_input->text().find("a mano"), std::string::npos);
}

TEST(SignatureEditor, BuilderFieldsAreEscapedAndOnlyASafeAccentAndLogoAreUsed) {
    SignatureFields fields = default_signature_fields();
    fields.fullName = "<script>alert(1)</script>";
    // Neither this accent nor the logo below may reach the markup: the accent isn't a plain hex
    // colour and would add a CSS declaration, and the logo is plain http, so no img element is
    // written at all.
    fields.accentHex = "red;background:url(http://x)";
    fields.logoURL = "http://intranet/logo.png";
    std::string html = signature_builder_html(fields);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(html.find("background:url"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    fields.logoURL = "https://esempio.it/logo.png";
    fields.accentHex = "#2453D6";
    html = signature_builder_html(fields);
    EXPECT_NE(html.find("src=\"https://esempio.it/logo.png\""), std::string::npos);
    EXPECT_NE(html.find("#2453D6"), std::string::npos);
}

TEST(SignatureEditor, ImportTakesUpToOneMebibyteAndDropsStaleResults) {
    SignatureWindow w;
    AccountForm& f = w.form();
    // The limit is inclusive: exactly kSignatureFileLimit bytes are read, one more is an error.
    const std::string limit(kSignatureFileLimit, 'x');
    EXPECT_TRUE(read_signature_file(write_file(w.harness.folder, "esatto.html", limit)));
    const auto over = read_signature_file(write_file(w.harness.folder, "troppo.html", limit + "x"));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().full(), "Il file supera il limite consentito");
    const auto target = write_file(w.harness.folder, "vero.html", "<p>ok</p>");
    // The target is an ordinary readable file, so the refusal comes from the link itself: the
    // check must not follow it.
    std::filesystem::create_symlink(target, w.harness.folder.path() / "link.html");
    const auto link = read_signature_file(w.harness.folder.path() / "link.html");
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().full(), "Il percorso non è un file regolare");

    // Through the sheet: the chosen file is read in the background.
    std::optional<std::filesystem::path> chosen = write_file(w.harness.folder, "firma.html", "<p>caf\xe9</p>");
    // Captures chosen by reference, so assigning it later changes what the next import picks. The
    // answer comes at once, but the result reaches the form only after settle() has run the
    // background read.
    w.app().hooks.choose_file = [&chosen](std::function<void(std::optional<std::filesystem::path>)> answer) { answer(chosen); };
    import_signature_file(w.form(), w.app());
    w.settle();
    // The lone byte E9 followed by "<" is no valid UTF-8 sequence and becomes U+FFFD, which takes
    // three bytes in UTF-8.
    EXPECT_EQ(f.signature_html_input->text(), "<p>caf\xEF\xBF\xBD</p>");  // invalid UTF-8 replaced
    EXPECT_EQ(f.signature_draft.kind, SignatureKind::html);

    chosen = w.harness.folder.path() / "troppo.html";
    import_signature_file(w.form(), w.app());
    w.settle();
    EXPECT_EQ(f.signature_error, "Impossibile leggere il file: Il file supera il limite consentito");

    // Edited meanwhile, or another sheet opened: the file is ignored.
    chosen = w.harness.folder.path() / "vero.html";
    import_signature_file(w.form(), w.app());
    // The edit falls between the import's start and its completion, so the result no longer
    // belongs to the text on screen and is dropped.
    f.signature_html_input->set_input_text("scritto a mano");
    w.settle();
    EXPECT_EQ(f.signature_html_input->text(), "scritto a mano");
    import_signature_file(w.form(), w.app());
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a2"));
    // Taken before settle(), while the read started for a1 is still pending; its late result must
    // not land in the a2 sheet.
    const std::string a2_html = f.signature_html_input->text();
    w.settle();
    EXPECT_EQ(f.signature_html_input->text(), a2_html);
}

TEST(SignatureEditor, PasteReplacesTheWholeHtmlAndEmptyClipboardDoesNothing) {
    SignatureWindow w;
    AccountForm& f = w.form();
    set_signature_kind(w.form(), w.app(), SignatureKind::html);
    f.signature_html_input->set_input_text("<p>prima</p>");
    // With three characters selected, an ordinary paste would replace just those; this one
    // replaces the whole text and moves the focus to the input.
    f.signature_html_input->select_range(0, 3);
    qui::write_clipboard({QStringLiteral("<p>incollato</p>"), std::nullopt});
    paste_signature_html(w.form(), w.app(), w.window.window());
    EXPECT_EQ(f.signature_html_input->text(), "<p>incollato</p>");
    EXPECT_EQ(w.window.window().focused(), std::optional(f.signature_html_input->focus_handle));
    qui::write_clipboard({QString(), std::nullopt});
    paste_signature_html(w.form(), w.app(), w.window.window());
    EXPECT_EQ(f.signature_html_input->text(), "<p>incollato</p>");
}

TEST(SignatureEditor, DemoWordsChooseTheKindExactly) {
    // Matching is case-sensitive, so HTML falls back to the builder like the unknown abcd. Of
    // these words only details also opens the extra fields.
    const std::vector<std::tuple<std::string, SignatureKind, bool>> cases{
        {"none", SignatureKind::none, false}, {"text", SignatureKind::text, false},
        {"html", SignatureKind::html, false}, {"HTML", SignatureKind::builder, false},
        {"abcd", SignatureKind::builder, false}, {"builder", SignatureKind::builder, false},
        {"details", SignatureKind::builder, true}};
    for (const auto& [word, kind, details] : cases) {
        // A new window for each word, so neither the kind nor the open details carry over.
        SignatureWindow w;
        apply_demo_signature_view(w.form(), w.app(), word);
        EXPECT_EQ(w.form().signature_draft.kind, kind) << word;
        EXPECT_EQ(w.form().signature_details_open, details) << word;
        if (word == "html") {
            EXPECT_NE(w.form().signature_html_input->text().find("<table"), std::string::npos);
        }
    }
}

TEST(SignaturePreview, OnlyPublicHttpsImagesAreFetched) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://esempio.it/logo.png", true},      {"http://esempio.it/logo.png", false},
        {"https://localhost/logo.png", false},      {"https://127.0.0.1/logo.png", false},
        {"https://10.1.2.3/a.png", false},          {"https://192.168.1.1/a.png", false},
        {"https://172.20.0.1/a.png", false},        {"https://169.254.169.254/latest", false},
        {"https://[::1]/a.png", false},             {"https://[fd00::1]/a.png", false},
        {"https://[::ffff:10.0.0.1]/a.png", false}, {"https://2130706433/a.png", false},
        {"https://stampante.local/a.png", false},   {"https://intranet/a.png", false},
        {"https://8.8.8.8/a.png", true},            {"data:image/png;base64,AAAA", false},
        {"file:///etc/passwd", false}};
    for (const auto& [url, allowed] : cases) EXPECT_EQ(is_public_https_image(url), allowed) << url;
}

}  // namespace
}  // namespace quillery::test
