/*
 * Checks that the native window answers Qt's input method queries from the handler registered for
 * the focused input. TwoInputs registers its handler while rendering, and only for the input in
 * focus, so a test sets the handler and the focus, draws a frame, and then queries the window as
 * an input method would. Changing the handler alone has no effect until another frame is rendered.
 */
#include "qui/div.h"
#include "qui/testing.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// A handler that only answers what the hint query needs.
class PlainInput : public InputHandler {
public:
    // An empty selection and not none at all; the methods below likewise give the least that the
    // interface accepts.
    std::optional<TextRange> selected_range() override { return TextRange{}; }
    std::optional<TextRange> marked_range() override { return std::nullopt; }
    QString text_in_range(TextRange) override { return {}; }
    void replace_text_in_range(std::optional<TextRange>, const QString&) override {}
    void replace_and_mark_text_in_range(std::optional<TextRange>, const QString&, std::optional<TextRange>) override {}
    void unmark_text() override {}
    std::optional<QRectF> bounds_for_range(TextRange) override { return std::nullopt; }
};

// The hints are fixed at construction, so a test changes them by putting another handler in place.
class HintedInput : public PlainInput {
public:
    explicit HintedInput(Qt::InputMethodHints hints) : hints_(hints) {}
    Qt::InputMethodHints input_method_hints() const override { return hints_; }

private:
    Qt::InputMethodHints hints_;
};

// Two focusable inputs; each paint registers `handler` for the one in focus,
// as text inputs do.
struct TwoInputs {
    FocusHandle first, second;
    std::shared_ptr<InputHandler> handler;
    // Declared after the handles and the handler that its callback reads, so they exist before the
    // first render and outlive the window.
    TestWindow t{view_of([this](Window& w) {
        // Registers for at most one of the two inputs, and for neither while `handler` is null,
        // which is how a test shows a focused element that takes no text.
        for (const FocusHandle* focus : {&first, &second})
            if (handler && w.focused() == *focus) w.set_input_handler(*focus, handler);
        return into_element(div().child(div().id("first").track_focus(first).h(20))
                                .child(div().id("second").track_focus(second).h(20)));
    })};

    QVariant query(Qt::InputMethodQuery what) {
        QInputMethodQueryEvent event(what);
        // sendEvent delivers before it returns, so the answer is already in the event and the
        // event can live on the stack.
        QCoreApplication::sendEvent(t.window().native_window(), &event);
        return event.value(what);
    }
    // An unanswered query gives an invalid QVariant, which toInt() turns into 0, the same as
    // ImhNone. To tell no handler from a handler without hints, test query().isValid().
    Qt::InputMethodHints hints() { return Qt::InputMethodHints(query(Qt::ImHints).toInt()); }
};

TEST(InputMethodHints, TheWindowAnswersWithTheFocusedHandlersHints) {
    const Qt::InputMethodHints password =
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    struct Case {
        const char* name;
        std::shared_ptr<InputHandler> handler;
        Qt::InputMethodHints expected;
    };
    const Case cases[] = {
        {"default", std::make_shared<PlainInput>(), Qt::ImhNone},
        {"password", std::make_shared<HintedInput>(password), password},
        {"digits", std::make_shared<HintedInput>(Qt::ImhDigitsOnly), Qt::ImhDigitsOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no hints carry over from the one before.
        TwoInputs w;
        w.handler = c.handler;
        // The focus has to be set before the draw, because the render callback registers the
        // handler only for an input that already has it.
        w.t.window().focus(w.first);
        w.t.draw();
        EXPECT_TRUE(w.query(Qt::ImEnabled).toBool());
        EXPECT_EQ(w.hints(), c.expected);
    }
}

TEST(InputMethodHints, FollowTheHandlerAsItChangesAndFocusMoves) {
    TwoInputs w;
    w.handler = std::make_shared<HintedInput>(Qt::ImhHiddenText);
    w.t.window().focus(w.first);
    w.t.draw();
    ASSERT_EQ(w.hints(), Qt::ImhHiddenText);

    // Registered again with other hints, e.g. when a password is shown.
    w.handler = std::make_shared<PlainInput>();
    // The handler was swapped behind the window's back; this asks for a new render, which
    // registers the new one.
    w.t.window().notify();
    w.t.draw();
    EXPECT_EQ(w.hints(), Qt::ImhNone);

    // The handler registered for the input that lost focus answers nothing.
    w.handler.reset();
    w.t.window().focus(w.second);
    w.t.draw();
    // "second" has the focus but registered nothing, so text input as a whole is off, not just
    // without hints.
    EXPECT_FALSE(w.query(Qt::ImEnabled).toBool());
    EXPECT_FALSE(w.query(Qt::ImHints).isValid());

    w.handler = std::make_shared<HintedInput>(Qt::ImhNoPredictiveText);
    w.t.window().notify();
    w.t.draw();
    EXPECT_EQ(w.hints(), Qt::ImhNoPredictiveText);
    // No frame is drawn between the blur and the query, so the handler must stop answering as soon
    // as the focus is gone.
    w.t.window().blur();
    EXPECT_FALSE(w.query(Qt::ImHints).isValid());
}

}  // namespace
