// An SVG document parsed under limits, before the renderer sees it: node
// count capped, document type declarations refused, "use" references walked
// with a depth and visit bound, and every outside reference stripped.
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quillery {

inline constexpr size_t kMaxSvgBytes = 2'097'152;
inline constexpr int kMaxSvgNodes = 10'000;
inline constexpr int kMaxReferenceDepth = 32;
inline constexpr int kMaxReferenceVisits = 20'000;

struct SvgElement {
    QString namespace_uri;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;  // character data directly inside, e.g. a style sheet
    std::vector<int> children;
};

struct SvgDocument {
    std::vector<SvgElement> elements;  // elements[0] is the root

    const SvgElement* by_id(const QString& id) const;
    // The value of an attribute, or of the same property in "style".
    QString property(const SvgElement& element, QStringView name) const;
};

// Parses the text; nothing for invalid UTF-8 or XML, a document type
// declaration, or more than kMaxSvgNodes nodes.
std::optional<SvgDocument> parse_svg(std::string_view bytes);

// False when "use" references nest deeper than kMaxReferenceDepth or fan out
// past kMaxReferenceVisits nodes.
bool references_are_bounded(const SvgDocument& document);

// Turns the raster data of an embedded image into PNG bytes, or nothing.
using EmbeddedImageDecoder = std::function<std::optional<QByteArray>(const QByteArray& data)>;

// Writes the document back for the renderer. Links to anything but a fragment
// of the document itself are dropped; "data:" images are replaced by what the
// decoder makes of them, or left out. Every element gets an id so its bounds
// can be asked of the renderer: "id" kept, or a generated one.
QByteArray write_renderable_svg(SvgDocument& document, const EmbeddedImageDecoder& decode);

}  // namespace quillery
