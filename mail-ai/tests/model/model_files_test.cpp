/*
 * Checks how model files on disk are judged, removed and turned into an install status. Full
 * verification reads the file for size, magic and digest, while the install check and partial size
 * are quick looks that do not read the content. Each fixture test gets its own folder and a small
 * file that matches its catalogue entry, then damages, links or removes files and compares the
 * exact error. Removal shares the install lock with downloads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "model/local_model_state.h"
#include "model/model_files.h"
#include "model_test_support.h"

namespace quillery {
namespace {

namespace fs = std::filesystem;

// The spec is computed from data, so writing data to path gives a file that passes verification.
// The address in it is never contacted here.
struct ModelFiles : ::testing::Test {
    test::TempFolder root;
    fs::path models = test::private_models_folder(root);
    std::string data = test::fake_model_bytes(5000);
    ModelSpec spec = test::spec_for(data, root.path() / "scratch", "https://127.0.0.1/m");
    fs::path path = model_file_path(spec, models);
};

TEST_F(ModelFiles, VerificationChecksSizeMagicAndDigest) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    std::string corrupt = data;
    // A flipped last byte is found only if the digest covers the file to its end.
    corrupt.back() = static_cast<char>(corrupt.back() ^ 1);
    std::string no_magic = data;
    // This breaks the digest as well, so getting the error about the magic shows that the magic is
    // looked at first.
    no_magic[0] = 'X';
    const Case cases[] = {
        {data, ""},
        {data.substr(1), "Il modello scaricato è incompleto"},
        {data + "x", "Il modello scaricato è incompleto"},
        {no_magic, "Il file scaricato non è un modello valido"},
        {corrupt, "Il modello scaricato è danneggiato (controllo di integrità non superato)"},
    };
    for (const Case& c : cases) {
        test::write_file(path, c.bytes);
        const auto verified = verify_model_file(spec, path, new_cancel_flag());
        EXPECT_EQ(verified ? "" : verified.error().full(), c.error);
    }
    // The file still holds the corrupt bytes of the last case. A raised flag must be reported as a
    // cancellation, not as damage.
    const CancelFlag cancel = new_cancel_flag();
    cancel->store(true);
    EXPECT_EQ(verify_model_file(spec, path, cancel).error().full(), "Operazione annullata");
    fs::remove(path);
    EXPECT_TRUE(verify_model_file(spec, path, nullptr).error().full().starts_with("Modello non trovato: "));
}

// The file behind the link is a good one: the link in its folder path is reason enough to refuse
// it. A directory is refused even when its name looks like a model.
TEST_F(ModelFiles, LinkedModelsFolderAndDirectoriesAreRefused) {
    const fs::path linked = root.path() / "Linked";
    fs::create_directory_symlink(models, linked);
    test::write_file(path, data);
    EXPECT_EQ(check_model_path(linked / spec.file_name).error().full(),
              "La cartella del modello non può essere un collegamento");
    fs::create_directory(models / "dir.gguf");
    EXPECT_EQ(check_model_path(models / "dir.gguf").error().full(),
              "Private path must be a regular file: " + (models / "dir.gguf").string());
}

TEST_F(ModelFiles, InstallChecksAreCheap) {
    EXPECT_FALSE(is_model_installed(spec, models));
    EXPECT_EQ(partial_download_size(spec, models), std::nullopt);
    test::write_file(partial_model_path(spec, models), data + "extra");
    // The partial file has 5005 bytes, but the size reported is capped at the 5000 of the spec, so
    // progress cannot pass 100 percent.
    EXPECT_EQ(partial_download_size(spec, models), spec.size_bytes);
    // Wrong content of the right size counts as installed. Finding the damage is left to full
    // verification.
    test::write_file(path, std::string(data.size(), 'x'));
    EXPECT_TRUE(is_model_installed(spec, models));
}

TEST(ContentRange, MustMatchExactly) {
    EXPECT_TRUE(check_content_range("bytes 100-199/1000", 100, 199, 1000));
    // A single trailing space is enough to refuse the header, and a missing header is an error
    // too.
    for (const auto& header : {std::optional<std::string_view>("bytes 100-199/1000 "), std::optional<std::string_view>()}) {
        EXPECT_EQ(check_content_range(header, 100, 199, 1000).error().full(),
                  "Intervallo della risposta del modello non valido");
    }
    // The header agrees with the arguments, yet byte 199 cannot exist in a file of 199 bytes,
    // whose last index is 198.
    EXPECT_FALSE(check_content_range("bytes 100-199/199", 100, 199, 199));
}

TEST_F(ModelFiles, RemovalWaitsForNoDownload) {
    // Having nothing to remove counts as success, so removal can be repeated.
    EXPECT_TRUE(remove_model_files(spec, models));
    test::write_file(path, data);
    test::write_file(partial_model_path(spec, models), data);
    {
        std::lock_guard held(model_install_lock());
        // The attempt comes from another thread because this one owns the lock. It must fail at
        // once: waiting would hang the join below.
        std::thread other([&] {
            EXPECT_EQ(remove_model_files(spec, models).error().full(), "Download del modello ancora in corso");
        });
        other.join();
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(remove_model_files(spec, models));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(partial_model_path(spec, models)));
}

TEST(LocalModelStateTest, StatusComesFromTheDisk) {
    // Without a data folder the status is a failure with its own text, not merely "not installed".
    const LocalModelState unknown = model_state_in(std::nullopt, false);
    EXPECT_EQ(unknown.install_status, ModelInstallStatus(install_status::Failed{"Cartella dei dati non trovata"}));
    EXPECT_FALSE(model_ready(unknown));
    test::TempFolder root;
    const fs::path models = test::private_models_folder(root);
    LocalModelState state = model_state_in(models, false);
    EXPECT_EQ(state.install_status, ModelInstallStatus(install_status::NotInstalled{0}));
    // Uses the entry the state picked for itself, since the partial file's place depends on that
    // entry. Its 1000 bytes then show up in the refreshed status.
    test::write_file(partial_model_path(*state.spec, models), std::string(1000, 'x'));
    EXPECT_EQ(refresh_install_status(state), ModelInstallStatus(install_status::NotInstalled{1000}));
    // Readiness follows the status and not the disk: a model that is starting counts as ready
    // although the folder holds just a partial file.
    state.install_status = install_status::Starting{};
    EXPECT_TRUE(model_ready(state));
}

}  // namespace
}  // namespace quillery
