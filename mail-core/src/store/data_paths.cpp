/*
 * Settles the data folder, database and preferences paths together from the first source that
 * gives a path: a database path makes its own folder the data folder, while a data folder gets the
 * fixed file names.
 */
#include "store/data_paths.h"

#include "store/user_data_folder.h"

namespace quillery {

namespace {

DataPaths paths_of_database(const std::filesystem::path& database) {
    std::filesystem::path folder = database.parent_path();
    // A bare name such as "mail.db" has no parent, so the folder becomes "." while the preferences
    // path stays plain "preferences.json".
    if (folder.empty()) folder = ".";
    std::filesystem::path preferences = database;
    preferences.replace_filename("preferences.json");
    return DataPaths{folder, database, preferences};
}

}  // namespace

DataPaths data_paths_in(const std::filesystem::path& dir) {
    return DataPaths{dir, dir / "mail.sqlite", dir / "preferences.json"};
}

std::filesystem::path models_dir(const std::filesystem::path& data_dir) { return data_dir / "Models"; }

Result<DataPaths> resolve_data_paths() {
    for (const char* variable : {"QUILLERY_DB_PATH", "OSTREL_DB_PATH"})
        if (auto database = environment_path(variable)) return paths_of_database(*database);
    if (auto dir = environment_path("QUILLERY_DATA_DIR")) return data_paths_in(*dir);
    if (auto local = user_local_data_folder()) return data_paths_in(*local / "Quillery-Desk");
    return fail("Impossibile individuare la cartella dati dell'utente");
}

}  // namespace quillery
