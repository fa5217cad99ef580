/*
 * Writes a complete one-block llama model to disk and describes it as a catalogue entry. Metadata
 * copied from the vocabulary file is overlaid with the model's own keys, then tensors are
 * allocated in a ggml context, filled from one seeded generator and registered with the GGUF
 * context. Both contexts must live until the file is written. Hash and size are read back from the
 * finished file, so the returned entry agrees with it.
 */
#include "support/tiny_model.h"

#include <ggml.h>
#include <gguf.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

namespace quillery::test {

namespace {

// Must divide evenly by kHeads, as 16 / 2 = 8 becomes the rope dimension count.
constexpr std::int64_t kEmbd = 16;
constexpr std::int64_t kHeads = 2;
constexpr std::int64_t kFeedForward = 32;

// The doubled backslashes leave \n as two characters in the stored text, for the template's own
// string literals to turn into line feeds.
constexpr const char* kChatMl =
    "{% for message in messages %}{{'<|im_start|>' + message['role'] + '\\n' + message['content'] + "
    "'<|im_end|>' + '\\n'}}{% endfor %}{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}";

// A zero ne1 asks for a vector filled with 1.0, which leaves scale and the generator unused;
// otherwise the matrix takes values between -scale and scale. The name is set before registration
// because GGUF lists the tensor under it.
ggml_tensor* random_tensor(ggml_context* ctx, gguf_context* out, const std::string& name, std::int64_t ne0,
                           std::int64_t ne1, std::mt19937& rng, float scale) {
    ggml_tensor* tensor = ne1 == 0 ? ggml_new_tensor_1d(ctx, GGML_TYPE_F32, ne0)
                                   : ggml_new_tensor_2d(ctx, GGML_TYPE_F32, ne0, ne1);
    ggml_set_name(tensor, name.c_str());
    std::uniform_real_distribution<float> dist(-scale, scale);
    auto* data = static_cast<float*>(tensor->data);
    const std::int64_t count = ggml_nelements(tensor);
    for (std::int64_t i = 0; i < count; ++i) data[i] = ne1 == 0 ? 1.0F : dist(rng);
    gguf_add_tensor(out, tensor);
    return tensor;
}

}  // namespace

std::string sha256_of_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> buffer(1 << 20);
    // The last, short read puts the stream in a failed state but still leaves bytes in the buffer,
    // so gcount is asked too: 2.5 MiB are hashed as 1, 1 and 0.5 MiB.
    while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0) {
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(file.gcount()));
    }
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, sum, &size);
    EVP_MD_CTX_free(ctx);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", sum[i]);
    return hex;
}

ModelSpec write_tiny_model(const std::filesystem::path& folder, const std::string& file_name,
                           std::uint32_t train_context) {
    gguf_init_params vocab_params{.no_alloc = true, .ctx = nullptr};
    gguf_context* vocab = gguf_init_from_file(QUILLERY_TEST_VOCAB, vocab_params);
    if (vocab == nullptr) throw std::runtime_error("vocabulary not readable");
    const std::int64_t tokens_key = gguf_find_key(vocab, "tokenizer.ggml.tokens");
    const auto n_vocab = static_cast<std::int64_t>(gguf_get_arr_n(vocab, tokens_key));

    gguf_context* out = gguf_init_empty();
    // Copies the vocabulary's pairs, so its context can be freed at once. The keys below must be
    // set afterwards to replace any of the same name.
    gguf_set_kv(out, vocab);
    gguf_free(vocab);
    gguf_set_val_str(out, "general.architecture", "llama");
    gguf_set_val_str(out, "general.name", "tiny test model");
    gguf_set_val_u32(out, "llama.context_length", train_context);
    gguf_set_val_u32(out, "llama.embedding_length", static_cast<std::uint32_t>(kEmbd));
    gguf_set_val_u32(out, "llama.block_count", 1);
    gguf_set_val_u32(out, "llama.feed_forward_length", static_cast<std::uint32_t>(kFeedForward));
    gguf_set_val_u32(out, "llama.attention.head_count", static_cast<std::uint32_t>(kHeads));
    gguf_set_val_u32(out, "llama.attention.head_count_kv", static_cast<std::uint32_t>(kHeads));
    gguf_set_val_f32(out, "llama.attention.layer_norm_rms_epsilon", 1e-5F);
    gguf_set_val_u32(out, "llama.rope.dimension_count", static_cast<std::uint32_t>(kEmbd / kHeads));
    gguf_set_val_str(out, "tokenizer.chat_template", kChatMl);

    // Must cover the tensors created below: one embedding row per token, four 16x16 attention
    // matrices, three feed-forward matrices of 16 by 32 and three norm vectors. Without the
    // embedding that is 1024 + 1536 + 48 = 2608 floats, or 10432 bytes.
    const std::size_t weights = static_cast<std::size_t>(n_vocab * kEmbd + 4 * kEmbd * kEmbd +
                                                         3 * kEmbd * kFeedForward + 3 * kEmbd) * sizeof(float);
    ggml_init_params params{.mem_size = weights + 64 * ggml_tensor_overhead(), .mem_buffer = nullptr,
                            .no_alloc = false};
    ggml_context* ctx = ggml_init(params);
    // The calls below draw from this generator in turn, so reordering the matrices changes the
    // weights and the file's hash.
    std::mt19937 rng(0x51525921U);
    random_tensor(ctx, out, "token_embd.weight", kEmbd, n_vocab, rng, 1.0F);
    random_tensor(ctx, out, "output_norm.weight", kEmbd, 0, rng, 1.0F);
    random_tensor(ctx, out, "blk.0.attn_norm.weight", kEmbd, 0, rng, 1.0F);
    random_tensor(ctx, out, "blk.0.attn_q.weight", kEmbd, kEmbd, rng, 0.5F);
    random_tensor(ctx, out, "blk.0.attn_k.weight", kEmbd, kEmbd, rng, 0.5F);
    random_tensor(ctx, out, "blk.0.attn_v.weight", kEmbd, kEmbd, rng, 0.5F);
    random_tensor(ctx, out, "blk.0.attn_output.weight", kEmbd, kEmbd, rng, 0.5F);
    random_tensor(ctx, out, "blk.0.ffn_norm.weight", kEmbd, 0, rng, 1.0F);
    random_tensor(ctx, out, "blk.0.ffn_gate.weight", kEmbd, kFeedForward, rng, 0.5F);
    // The dimensions are swapped against gate and up, as this matrix leads from 32 values back to
    // 16.
    random_tensor(ctx, out, "blk.0.ffn_down.weight", kFeedForward, kEmbd, rng, 0.5F);
    random_tensor(ctx, out, "blk.0.ffn_up.weight", kEmbd, kFeedForward, rng, 0.5F);

    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    const std::filesystem::path path = folder / file_name;
    const bool written = gguf_write_to_file(out, path.string().c_str(), false);
    // Freed only after the write, which reads the tensor data, and before the test, so that a
    // failed write leaks neither context.
    gguf_free(out);
    ggml_free(ctx);
    if (!written) throw std::runtime_error("tiny model not written");

    ModelSpec spec;
    spec.id = "tiny";
    spec.display_name = "Tiny";
    spec.file_name = file_name;
    spec.download_url = "https://127.0.0.1/unused";
    spec.sha256 = sha256_of_file(path);
    spec.size_bytes = std::filesystem::file_size(path);
    spec.memory_gb = 0.1F;
    return spec;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillery-ai-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer, and the path
    // is taken from it afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillery::test
