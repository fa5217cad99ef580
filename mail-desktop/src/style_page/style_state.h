// What the writing-style page keeps in MailApp: the contact search, the state
// of the analysis and the progress cell the running analysis job writes.
#pragma once

#include "input/text_input.h"
#include "qui/entity.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace quillery {

// Written by the analysis job, read by the page's poller, both under `lock`.
struct StyleProgress {
    std::mutex lock;
    std::uint64_t done = 0, total = 0;
    bool analysing = false;
};

namespace style_analysis {
struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Downloading {
    std::uint64_t done = 0, total = 0;
    bool operator==(const Downloading&) const = default;
};
struct Analyzing {
    bool operator==(const Analyzing&) const = default;
};
struct Failed {
    std::string message;
    bool operator==(const Failed&) const = default;
};
}  // namespace style_analysis

using StyleAnalysisState =
    std::variant<style_analysis::Idle, style_analysis::Downloading, style_analysis::Analyzing, style_analysis::Failed>;

struct StyleViewState {
    qui::Entity<TextInput> contact_search;
    StyleAnalysisState analysis = style_analysis::Idle{};
    // The cell of the analysis started last; an older job's cell is never read again.
    std::shared_ptr<StyleProgress> progress;
};

inline bool style_analysis_running(const StyleAnalysisState& state) {
    return std::holds_alternative<style_analysis::Downloading>(state) ||
           std::holds_alternative<style_analysis::Analyzing>(state);
}

}  // namespace quillery
