#include "platform/desktop_opener.h"

#include <QString>
#include <QUrl>

#if defined(_WIN32) || defined(__APPLE__)
#include <QDesktopServices>
#else
#include <QProcess>
#include <QStringList>
#endif

#include <system_error>

namespace quillery {

namespace {

QUrl parsed_url(std::string_view url) {
    return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())).trimmed());
}

Result<void> hand_to_desktop(const QUrl& url, const QString& argument) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argument;
    if (!QDesktopServices::openUrl(url)) return fail("the desktop could not open " + url.toDisplayString().toStdString());
#else
    (void)url;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{argument}))
        return fail("xdg-open could not be started");
#endif
    return {};
}

}  // namespace

LinkTarget link_target(std::string_view url) {
    const QUrl parsed = parsed_url(url);
    if (!parsed.isValid()) return LinkTarget::Ignored;
    const QString scheme = parsed.scheme();  // QUrl keeps schemes lower-case
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return parsed.host().isEmpty() ? LinkTarget::Ignored : LinkTarget::Browser;
    if (scheme == QLatin1String("mailto")) return LinkTarget::Composer;
    return LinkTarget::Ignored;
}

Result<void> open_web_link(std::string_view url) {
    if (link_target(url) != LinkTarget::Browser) return fail("not a web link: " + std::string(url));
    const QUrl parsed = parsed_url(url);
    return hand_to_desktop(parsed, parsed.toString(QUrl::FullyEncoded));
}

Result<void> open_file_with_default_app(const std::filesystem::path& file) {
    std::error_code ec;
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec))
        return fail("not an existing file: " + file.string());
    const QString path = QString::fromStdString(file.string());
    return hand_to_desktop(QUrl::fromLocalFile(path), path);
}

Result<void> open_mail_link(std::string_view url) {
    if (link_target(url) != LinkTarget::Composer) return fail("not a mailto link: " + std::string(url));
    const QUrl parsed = parsed_url(url);
    return hand_to_desktop(parsed, parsed.toString(QUrl::FullyEncoded));
}

Result<void> open_link_from_mail(std::string_view url) {
    const QUrl parsed = parsed_url(url);
    const bool phone = parsed.isValid() && parsed.scheme() == QLatin1String("tel");
    if (!phone && link_target(url) == LinkTarget::Ignored) return fail("not a link mail may open: " + std::string(url));
    return hand_to_desktop(parsed, parsed.toString(QUrl::FullyEncoded));
}

Result<void> reveal_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec))
        return fail("not an existing folder: " + folder.string());
    const QString path = QString::fromStdString(folder.string());
    return hand_to_desktop(QUrl::fromLocalFile(path), path);
}

}  // namespace quillery
