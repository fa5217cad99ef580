/*
 * Runs one import from the two paths on the command line and exits with 0 for a finished copy, 1
 * for a failed import and 2 for a wrong argument count.
 */
#include "import/error_report.h"
#include "import/import_archive.h"

#include <fmt/format.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Uso: quillery-import <archivio.sqlite> <nuova-copia-Desk.sqlite>\n", stderr);
        return 2;
    }
    auto counts = quillery::import_archive(argv[1], argv[2]);
    if (!counts) {
        std::fputs(quillery::error_report(counts.error()).c_str(), stderr);
        return 1;
    }
    fmt::print("Importazione completata: {} caselle, {} messaggi. L'originale è stato aperto in sola lettura.\n",
               counts->accounts, counts->messages);
    return 0;
}
