// The pieces the task sheet and the task board share: label names and
// colours, a card's label tag, the band badge, the reason captions, and the
// scoring context cached per data revision.
#pragma once

#include "models/task.h"
#include "qui/div.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

class Shell;
struct TaskEditor;

// The category's translated name, else the label with each blank-separated
// word capitalised.
std::string label_display_name(std::string_view label);
qui::Hsla category_color(std::string_view label);

qui::Div render_label_tag(std::string_view label);

struct BandLook {
    const char* name;  // Italian source
    qui::Hsla color;
    int filled_bars;
};
BandLook band_look(int band);
qui::Div render_band_badge(int band);

// A 9 px icon and the text, 3 px apart.
qui::Div icon_caption(std::string_view icon_name, QString text);
// One "arrow.up.right" caption per reason, worded in the UI language.
void render_reason_captions(qui::Div& into, const std::vector<std::string>& reasons, const TaskItem& task,
                            qui::Hsla color);

// The contact counts of the current data revision with the time of now.
TaskScoreContext task_score_context(const Shell& shell, TaskEditor& editor);

}  // namespace quillery
