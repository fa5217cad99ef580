// Model-free cataloguing of mail into labels: word vectors weighted by
// inverse document frequency, one prototype per label learnt from the
// messages the user or an agent labelled and from the label's own text, and
// sender hints written into label descriptions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/message.h"
#include "models/label.h"

namespace quillery {

inline constexpr const char* label_palette[] = {"#4C6FFF", "#34A181", "#F2994A", "#E5484D",
                                                "#B15CF0", "#0EA5B7", "#D6409F", "#8E8E98"};

// Words joined by one blank, at most 60 characters; none when empty.
std::optional<std::string> normalize_label_name(std::string_view name);

// The first palette colour no label uses, else the one at (count mod 8).
std::string next_label_color(const std::vector<MailLabel>& labels);

using FeatureMap = std::map<std::string, float>;

struct LabelModel {
    std::vector<std::pair<std::string, FeatureMap>> prototypes;
    std::vector<std::pair<std::string, std::vector<std::string>>> sender_hints;
    std::map<std::string, float> idf;
    float default_idf = 1.0f;
};

struct LabelledExample {
    MailMessage message;
    std::vector<std::string> label_ids;
};

void add_text_tokens(FeatureMap& features, std::string_view text, float weight);
FeatureMap message_features(const MailMessage& message);
FeatureMap weighted_vector(const LabelModel& model, const FeatureMap& features);
std::vector<std::string> label_sender_hints(std::string_view description);

LabelModel build_label_model(const std::vector<MailLabel>& labels, const std::vector<LabelledExample>& examples,
                             const std::vector<MailMessage>& candidates);

// At most two (label id, score) pairs, best first.
std::vector<std::pair<std::string, float>> suggest_labels(const LabelModel& model, const MailMessage& message);

}  // namespace quillery
