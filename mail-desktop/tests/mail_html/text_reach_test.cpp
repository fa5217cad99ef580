// Every HTML sample the project has (the demo mails, the renderer's
// fixtures, the benchmark documents, the fuzz seeds) goes through the reading
// pane's path whole: parsed for display, built, laid out and scrolled through
// to its end. Every text it must show reaches the laid-out lines, in order,
// and the lines of each block draw all of that block's text.
#include "heavy_mail.h"
#include "newsletter_corpus.h"
#include "newsletter_sample.h"
#include "tag_soup.h"
#include "visible_text.h"

#include "assets/embedded_assets.h"
#include "demo/demo_mail.h"
#include "mail_html/display_texts.h"
#include "mail_html/render_mail_html.h"
#include "qui/div.h"
#include "qui/layout_check.h"
#include "qui/testing.h"
#include "text_selection/selection_state.h"
#include "theme/theme.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quillery {
namespace {

struct Sample {
    std::string name;
    std::string html;
};

std::vector<Sample> every_sample() {
    std::vector<Sample> samples;
    for (const demo::ReceivedMail& mail : demo::received_mail())
        if (!mail.html.empty()) samples.push_back({"demo " + std::string(mail.subject), std::string(mail.html)});
    for (testing::CorpusMail& mail : testing::newsletter_corpus()) samples.push_back({"corpus " + mail.name, std::move(mail.html)});
    testing::TagSoup soup;
    for (int i = 0; i < 25; ++i) samples.push_back({"tag soup " + std::to_string(i), soup.next_document()});
    samples.push_back({"sample newsletter", std::string(embedded_asset("samples/newsletter.html").value_or(""))});
    samples.push_back({"bench newsletter", bench::newsletter(80 * 1024)});
    samples.push_back({"bench table-heavy", bench::table_heavy(60 * 1024)});
    samples.push_back({"bench at the limits", bench::limit_document()});
    for (const bench::HeavyMail kind : bench::kHeavyMails)
        samples.push_back({"bench " + std::string(bench::heavy_mail_name(kind)), bench::heavy_mail(kind, 1)});
    const QDir seeds(QStringLiteral(QUILLERY_FUZZ_SEEDS));
    for (const QString& name : seeds.entryList(QDir::Files, QDir::Name)) {
        QFile file(seeds.filePath(name));
        if (file.open(QIODevice::ReadOnly)) samples.push_back({"fuzz seed " + name.toStdString(), file.readAll().toStdString()});
    }
    return samples;
}

// What one block of the document is, and what its lines drew when laid out.
struct LaidOutBlock {
    std::string text;
    std::optional<QString> drawn;
};

// The document in a reading pane, scrolled from its top to its end; every
// block's lines as they were laid out when it was in view.
class WholePane {
public:
    explicit WholePane(SharedMailDocument document)
        : document_(std::move(document)),
          window_(qui::testing::view_of([this](qui::Window& w) {
                      return qui::into_element(qui::div().size_full().flex_col().overflow_y_scroll().id("pane").child(
                          render_mail_html(document_, 1, false, w)));
                  }),
                  QSize(720, kHeight)) {}

    std::vector<LaidOutBlock> lay_out() {
        settle();
        const auto root = window_.bounds("html-doc-" + std::to_string(document_->id));
        const double height = root ? root->height() : 0;
        collect();
        for (double scrolled = 0; scrolled < height; scrolled += kStep) {
            window_.scroll("pane", QPointF(0, -kStep));
            settle();
            collect();
        }
        return std::move(blocks_);
    }

private:
    static constexpr int kHeight = 4000;
    static constexpr double kStep = 3000;

    // Frames go on until every slot of a long column was laid out once.
    void settle() {
        window_.draw();
        for (int frame = 0; frame < 500 && window_.window().animation_requested(); ++frame) {
            window_.window().notify();
            window_.window().draw();
        }
    }

    void collect() {
        auto state = window_.window().element_state<SelectionState>(
            "html-selection-" + std::to_string(document_->id), [] { return std::make_shared<SelectionState>(); });
        if (blocks_.size() != state->blocks.size()) blocks_.resize(state->blocks.size());
        for (std::size_t i = 0; i < state->blocks.size(); ++i) {
            const SelectionBlock& block = state->blocks[i];
            blocks_[i].text = *block.text;
            if (block.layout && block.layout->shaped) blocks_[i].drawn = block.layout->shaped->drawn_text();
        }
    }

    SharedMailDocument document_;
    qui::testing::TestWindow window_;
    std::vector<LaidOutBlock> blocks_;
};

QString comparable(std::string_view text) {
    // Text transforms change the case of what the walk writes.
    return qui::testing::visible_characters(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper());
}

QString excerpt(const QString& text) { return text.left(60); }

TEST(MailTextReach, EveryVisibleTextOfEverySampleReachesTheLaidOutLines) {
    qui::testing::ensure_app();
    install_theme(build_theme(false, 0));
    for (const Sample& sample : every_sample()) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.html.empty());
        const std::vector<LaidOutBlock> blocks = WholePane(parse_mail_html_for_display(sample.html, {})).lay_out();

        QString shown;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const LaidOutBlock& block = blocks[i];
            const QString text = QString::fromStdString(block.text);
            if (!block.drawn) {
                ADD_FAILURE() << "block " << i << " never laid out: «" << excerpt(text).toStdString() << "»";
                continue;
            }
            EXPECT_TRUE(qui::testing::draws_all_of(text, *block.drawn))
                << "block " << i << " «" << excerpt(text).toStdString() << "» draws «" << excerpt(*block.drawn).toStdString()
                << "»";
            shown += comparable(block.text);
        }

        qsizetype at = 0;
        for (const std::string& node : testing::VisibleTexts::of(sample.html)) {
            const QString wanted = comparable(node);
            if (wanted.isEmpty()) continue;
            const qsizetype found = shown.indexOf(wanted, at);
            if (found < 0) {
                ADD_FAILURE() << "«" << excerpt(QString::fromStdString(node)).toStdString()
                              << "» is not shown after «" << excerpt(shown.mid(std::max<qsizetype>(0, at - 40), 40)).toStdString()
                              << "»";
                break;
            }
            at = found + wanted.size();
        }
    }
}

}  // namespace
}  // namespace quillery
