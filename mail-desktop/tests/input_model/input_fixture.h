// Shared set-up of the text input model tests: an input on the offscreen Qt
// application with a hand-driven clock and a log of the events it emitted.
#pragma once

#include "input/text_input.h"
#include "qui/clipboard.h"
#include "qui/entity.h"
#include "qui/testing.h"
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillery::testing {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { qui::testing::ensure_app(); }

    // A fresh input, its events recorded into `events`.
    TextInput& make(TextInputOptions options = {}) {
        input_ = std::make_shared<TextInput>(std::move(options));
        input_->clock = [this] { return now; };
        events.clear();
        subscription_ = input_->subscribe([this](const InputEvent& event) { events.push_back(event); });
        return *input_;
    }
    TextInput& make(const std::string& text, TextInputOptions options = {}) {
        TextInput& input = make(std::move(options));
        input.set_input_text(text);
        events.clear();
        return input;
    }

    // Types text as the input method delivers it: one replace per character.
    void type(TextInput& input, const std::string& text, std::chrono::milliseconds gap = std::chrono::milliseconds(50)) {
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t size = utf8_char_at(text, at).size;
            input.replace_text(std::nullopt, text.substr(at, size));
            now += gap;
            at += size;
        }
    }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::vector<InputEvent> events;

private:
    std::shared_ptr<TextInput> input_;
    qui::Subscription subscription_;
};

}  // namespace quillery::testing
