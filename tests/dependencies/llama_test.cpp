/*
 * Checks that the linked llama.cpp loads a vocabulary file and turns text into the expected token
 * ids.
 */
#include <gtest/gtest.h>
#include <llama.h>

#include <string>
#include <vector>

namespace {

void silent(ggml_log_level, const char*, void*) {}

std::vector<llama_token> tokenize(const llama_vocab* vocab, const std::string& text) {
    // Sized from the byte count with a little to spare. If it were still too small, llama_tokenize
    // would return a negative number, which becomes an empty result below and fails the
    // comparison.
    std::vector<llama_token> tokens(text.size() + 8);
    const int32_t n = llama_tokenize(vocab, text.data(), static_cast<int32_t>(text.size()), tokens.data(),
                                     static_cast<int32_t>(tokens.size()), false, false);
    tokens.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return tokens;
}

TEST(Llama, LoadsAVocabularyAndTokenises) {
    llama_log_set(silent, nullptr);
    llama_backend_init();
    llama_model_params params = llama_model_default_params();
    // Reads the vocabulary without the weights, which tokenising does not need.
    params.vocab_only = true;
    llama_model* model = llama_model_load_from_file(QUILLERY_TEST_VOCAB, params);
    ASSERT_NE(model, nullptr);
    const llama_vocab* vocab = llama_model_get_vocab(model);
    EXPECT_GT(llama_vocab_n_tokens(vocab), 100000);
    // Expected ids as listed beside the vocabulary in the llama.cpp tree.
    EXPECT_EQ(tokenize(vocab, "Hello world"), (std::vector<llama_token>{9707, 1879}));
    // The leading space changes the first id from 9707 to 21927, so whitespace must reach the
    // tokenizer untouched.
    EXPECT_EQ(tokenize(vocab, " Hello world"), (std::vector<llama_token>{21927, 1879}));
    llama_model_free(model);
    llama_backend_free();
}

}  // namespace
