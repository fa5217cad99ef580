/*
 * Words a task's score for display. localize_score_reason recognises the fixed Italian shapes of a
 * reason, takes out the number or label, and passes a template to the translator; unrecognised
 * text is looked up whole. score_factor_row draws one factor as name, weight, bar and points,
 * using rounded_points for both numbers.
 */
#include "tasks/score_explanation.h"

#include "core/unicode.h"
#include "home/home_dates.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillery {

namespace {

struct CountedReason {
    std::string_view prefix, suffix, template_text;
};

// Prefix and suffix must match the template's text around %lld: "Scaduto da 3 giorni" gives 3,
// which then fills the translated template.
constexpr CountedReason kCountedReasons[] = {
    {"Scaduto da ", " giorni", "Scaduto da %lld giorni"},
    {"Contatto abituale (", " email inviate)", "Contatto abituale (%lld email inviate)"},
    {"Aspetta da ", " giorni", "Aspetta da %lld giorni"},
    {"Veloce: circa ", " min", "Veloce: circa %lld min"},
};

std::optional<std::int64_t> parse_signed(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated negatively so that the smallest value fits.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Division truncates toward zero, so the bound is exact. With -922337203685477580 so far,
        // a digit 8 still reaches the minimum, while a 9 is refused.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 is accepted only with a
        // minus sign.
        if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
        value = -value;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> match_count_reason(std::string_view text, std::string_view prefix, std::string_view suffix) {
    // The length test keeps prefix and suffix from sharing bytes. "Scaduto da giorni" has both,
    // but its 17 bytes are fewer than 11 + 7, and the middle's length would wrap around.
    if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
        return std::nullopt;
    const std::string_view middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return parse_signed(unicode::trim(middle));
}

std::string localize_score_reason(std::string_view reason, const TaskItem& task) {
    for (const CountedReason& counted : kCountedReasons)
        if (const auto number = match_count_reason(reason, counted.prefix, counted.suffix))
            return tr_args(counted.template_text, {*number});
    // Nine bytes is the length of "Scade il ", the shorter of the two prefixes tested below.
    if (reason.size() < 9) return tr(reason);
    // The date shown comes from the task, in local time, and not from the reason's text. Without a
    // due date the reason is translated as it stands.
    if (reason.starts_with("Scade il ") && task.dueDate) {
        const auto local = local_zone()->to_local(date::floor<std::chrono::seconds>(*task.dueDate));
        return tr_args("Scade il %@", {local_date_label(local)});
    }
    constexpr std::string_view kLabel = "Etichetta ";
    if (reason.starts_with(kLabel)) return tr_args("Etichetta %@", {tr(reason.substr(kLabel.size()))});
    return tr(reason);
}

std::int64_t rounded_points(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // The constant is 2^63, the first double too large for the type; casting it would be
    // undefined.
    if (rounded >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

qui::Div score_factor_row(const ScoreFactor& factor) {
    const Theme& theme = current_theme();
    // std::clamp would let not-a-number through, so it becomes 0 first. Only the bar is clamped:
    // the points use the raw value, so value 0.5 at weight 0.4 shows "+20".
    const double fill = std::clamp(std::isnan(factor.value) ? 0.0 : factor.value, 0.0, 1.0);
    qui::Div track = qui::div().flex_1().min_w(0).h(4).rounded(9999).bg(theme.border).child(
        qui::div().h(4).min_w(4).rounded(9999).bg(theme.accent).w(qui::pct(fill * 100)));
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(12)
        .child(qui::div()
                   .w(170)
                   .flex_shrink_0()
                   .flex()
                   .flex_row()
                   .items_baseline()
                   .gap(6)
                   .child(qui::text(QString::fromStdString(tr(factor.name))).text_size(13).font_weight(480).text_color(theme.text))
                   .child(qui::text(QString::fromStdString(tr_args("peso %lld%%", {rounded_points(factor.weight * 100)})))
                              .text_size(12)
                              .text_color(theme.text_muted)))
        .child(std::move(track))
        .child(qui::div().w(32).flex().flex_row().justify_end().child(
            qui::text(QString::fromStdString("+" + std::to_string(rounded_points(factor.value * factor.weight * 100))))
                .text_size(12)
                .text_color(theme.text_secondary)));
}

}  // namespace quillery
