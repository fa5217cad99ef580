/*
 * Opens a composer window that shows an empty-state page and closes on CloseWindow. The opening
 * function builds the view from the request, puts it into a frameless window and focuses it last,
 * because focusing needs the window that open_window returns. Of the request, the view displays
 * just the subject.
 */
#include "app/composer_placeholder.h"

#include "app/actions.h"
#include "app/main_window.h"
#include "app/window_controls.h"
#include "i18n/translator.h"
#include "qui/app.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/page_blocks.h"

namespace quillery {

namespace {

class ComposerPlaceholder final : public qui::View {
public:
    explicit ComposerPlaceholder(ComposerRequest request) : request_(std::move(request)) {}

    qui::AnyElement render(qui::Window& window) override {
        const Theme& theme = current_theme();
        // A request without a subject falls back to the translated "Nuovo messaggio"; a subject
        // that is present but empty is kept as it is.
        const QString title = QString::fromStdString(request_.subject.value_or(tr("Nuovo messaggio")));
        return qui::into_element(
            qui::div()
                .id("composer")
                .key_context("Composer")
                .track_focus(focus_)
                .on_action(std::string(actions::CloseWindow),
                           [](const qui::Action&, qui::Window& w) { w.close(); })
                .size_full()
                .relative()
                .flex()
                .flex_col()
                .font_family("Google Sans Flex")
                .text_size(14)
                .text_color(theme.text)
                .bg(theme.surface)
                .child(qui::div().flex_1().child(empty_state(
                    "square.and.pencil", title,
                    QString::fromStdString(tr("Questa finestra non è ancora disponibile in questa versione.")))))
                .child(window_controls(window)));
    }

    // Public because the opening function focuses it once the window exists.
    qui::FocusHandle focus_;

private:
    ComposerRequest request_;
};

}  // namespace

void open_placeholder_composer(MailApp&, const ComposerRequest& request) {
    auto view = std::make_shared<ComposerPlaceholder>(request);
    qui::WindowOptions options;
    options.title = QString::fromStdString(tr("Nuovo messaggio"));
    options.size = QSize(760, 640);
    options.minimum_size = QSize(560, 420);
    // Without a system frame the window has no caption buttons of its own, so render adds
    // window_controls.
    options.frameless = true;
    options.focusable = !qui::App::no_activate();
    qui::Window& window = qui::App::get().open_window(view, options);
    observe_window_closing(window);
    window.focus(view->focus_);
}

}  // namespace quillery
