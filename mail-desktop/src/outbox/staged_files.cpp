/*
 * Copies attachments into an outbox item's folder, reads files under a size cap and finds MIME
 * types by extension. Staging holds one file in memory at a time and takes its size off a running
 * budget, so the limit covers the attachments together. A failure ends the loop and leaves the
 * earlier copies in place.
 */
#include "outbox/staged_files.h"

#include "core/ascii.h"
#include "outbox/outbox_paths.h"
#include "private_file/capped_read.h"
#include "private_file/os_error.h"
#include "private_file/private_file.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <utility>

namespace quillery {

namespace {

constexpr const char* kNotRegular = "Il percorso non è un file regolare";
constexpr const char* kOverLimit = "Il file supera il limite consentito";

// Keys are lower case and without the dot, as the lookup lowers the extension first. Keep the
// array's count equal to its rows: a larger count adds empty pairs, and a name without an
// extension would match one and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kMimeTypes{{
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"log", "text/plain"},
    {"csv", "text/csv"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ics", "text/calendar"},
    {"rtf", "application/rtf"},
    {"xml", "application/xml"},
    {"json", "application/json"},
    {"eml", "message/rfc822"},
    {"zip", "application/zip"},
    {"rar", "application/vnd.rar"},
    {"7z", "application/x-7z-compressed"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"p7m", "application/pkcs7-mime"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
}};

// A new private file holding the bytes; an existing file of that name is never replaced.
Result<void> write_new_private_file(const std::filesystem::path& path, const std::string& bytes) {
    if (auto parent = ensure_private_parent(path); !parent) return parent;
    // The "x" mode makes fopen fail when the name already exists. The file is closed empty and
    // protected before it is opened again for the bytes, so no content is written ahead of the
    // protection.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) return fail(last_os_error());
    std::fclose(file);
    if (auto protect = protect_private_file(path); !protect) return protect;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at this point is still caught by the
    // test below.
    out.close();
    if (!out) return fail(os_error(EIO));
    return {};
}

}  // namespace

std::string mime_type_for_name(std::string_view name) {
    // The last dot decides: "a.tar.gz" looks up "gz", which has no row, and "FOTO.JPG" finds
    // "jpg".
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string_view::npos ? "" : ascii::to_lower(name.substr(dot + 1));
    for (const auto& [ext, type] : kMimeTypes) {
        if (ext == extension) return std::string(type);
    }
    return "application/octet-stream";
}

Result<std::string> read_file_within_limit(const std::filesystem::path& path, std::uint64_t limit) {
    // Asks for one byte more than allowed, so that a file too long is noticed instead of cut: with
    // a limit of 100 the cap is 101, and 101 bytes fail the size check below. At the top of size_t
    // the addition would wrap to 0, so the maximum is used as it is.
    const std::size_t cap = limit >= std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                                             : static_cast<std::size_t>(limit) + 1;
    auto bytes = read_regular_file(path, cap);
    if (!bytes) {
        switch (bytes.error().fault) {
            case ReadFault::missing: return fail(os_error(ENOENT));
            case ReadFault::not_regular: return fail(kNotRegular);
            default: return fail(bytes.error().error);
        }
    }
    if (bytes->size() > limit) return fail(Error(ErrorKind::over_limit, kOverLimit));
    return std::move(*bytes);
}

Result<std::vector<QueuedFile>> stage_attachments(const std::filesystem::path& outbox, const std::string& item_id,
                                                  const std::vector<QueuedFile>& attachments, std::uint64_t budget) {
    auto folder = outbox_item_folder(outbox, item_id);
    if (!folder) return fail(folder.error());
    std::vector<QueuedFile> staged;
    for (std::size_t n = 0; n < attachments.size(); ++n) {
        const QueuedFile& source = attachments[n];
        auto bytes = read_file_within_limit(source.path, budget);
        if (!bytes) return fail(Error(source.name, bytes.error()));
        // Cannot go below zero, as the read has refused anything larger than the budget left.
        budget -= bytes->size();
        // The index keeps two attachments of the same name apart, as the exclusive create would
        // refuse the second.
        const std::filesystem::path path = *folder / (std::to_string(n) + "-" + staged_file_name(source.name));
        if (auto written = write_new_private_file(path, *bytes); !written) return fail(written.error());
        staged.push_back({path.string(), source.name, bytes->size()});
    }
    return staged;
}

}  // namespace quillery
