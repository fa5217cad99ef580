/*
 * Parses SVG text into a flat list of elements linked by index, and writes that list back as the
 * only form the renderer receives. The order matters: parse_svg first, then
 * references_are_bounded, which also limits the nesting that the recursive writer follows, then
 * write_renderable_svg. The last one changes the document in place, replacing links and adding
 * ids, so that later lookups by id agree with the text the renderer has loaded.
 */
#include "images/svg_document.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unordered_map>
#include <utility>

namespace quillery {

namespace {

const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

// The XLink attribute wins over a plain "href"; an empty string means the element has neither.
QString href_of(const SvgElement& element) {
    for (const QXmlStreamAttribute& attribute : element.attributes) {
        if (attribute.name() == u"href" && attribute.namespaceUri() == kXlinkNamespace) {
            return attribute.value().toString();
        }
    }
    for (const QXmlStreamAttribute& attribute : element.attributes) {
        if (attribute.name() == u"href" && attribute.namespaceUri().isEmpty()) {
            return attribute.value().toString();
        }
    }
    return {};
}

// "#id", after leading white space, with nothing but white space after the id.
std::optional<QString> fragment_id(QStringView href) {
    qsizetype start = 0;
    while (start < href.size() && QStringView(u" \t\r\n").contains(href[start])) ++start;
    if (start >= href.size() || href[start] != u'#') return std::nullopt;
    const QStringView rest = href.mid(start + 1);
    // " #icon " gives "icon" and "#a b" gives nothing.
    const qsizetype space = rest.indexOf(u' ');
    if (space < 0) return rest.toString();
    if (!rest.mid(space).trimmed().isEmpty()) return std::nullopt;
    return rest.left(space).toString();
}

// An element without any namespace counts as SVG too, so a document that omits the declaration
// passes the same checks.
bool is_svg_element(const SvgElement& element, QStringView name) {
    return element.name == name &&
           (element.namespace_uri.isEmpty() || element.namespace_uri == kSvgNamespace);
}

std::optional<QByteArray> data_url_payload(QStringView href) {
    const QStringView trimmed = href.trimmed();
    if (!trimmed.startsWith(u"data:", Qt::CaseInsensitive)) return std::nullopt;
    const qsizetype comma = trimmed.indexOf(u',');
    if (comma < 0) return std::nullopt;
    // Skips the five characters of "data:", so "data:image/png;base64,AAAA" leaves the header
    // "image/png;base64". The media type is not looked at; the decoder judges the bytes
    // themselves.
    const QStringView header = trimmed.mid(5, comma - 5);
    const QByteArray payload = trimmed.mid(comma + 1).toLatin1();
    if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
        auto decoded = QByteArray::fromBase64Encoding(payload);
        if (!decoded) return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

}  // namespace

// Scans in document order, so the first of several equal ids wins. The pointer leads into the
// elements vector and is valid only while that vector does not grow.
const SvgElement* SvgDocument::by_id(const QString& id) const {
    for (const SvgElement& element : elements) {
        if (element.attributes.value(QString(), QStringLiteral("id")) == id) return &element;
    }
    return nullptr;
}

// The style declaration takes precedence, and the attribute is read only when "style" does not
// name the property. With style "opacity: .5; fill: red", asking for "opacity" gives ".5". The
// result is empty when neither is present.
QString SvgDocument::property(const SvgElement& element, QStringView name) const {
    const QString style = element.attributes.value(QString(), QStringLiteral("style")).toString();
    for (QStringView declaration : QStringView(style).split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0 && declaration.left(colon).trimmed() == name) {
            return declaration.mid(colon + 1).trimmed().toString();
        }
    }
    return element.attributes.value(QString(), name.toString()).toString().trimmed();
}

std::optional<SvgDocument> parse_svg(std::string_view bytes) {
    if (bytes.size() > kMaxSvgBytes) return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of holding it back for more
    // input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // The conversion runs when the result is assigned to the QString above, so the error can only
    // be asked for here.
    if (utf8.hasError()) return std::nullopt;

    SvgDocument document;
    // Indices of the elements not yet closed, innermost last. Indices are used because pointers
    // into the vector would dangle when it grows.
    std::vector<int> open;
    int nodes = 0;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Without a document type no entity can be declared, so text cannot multiply through
        // entity expansion. Built-in ones such as "&amp;" arrive as ordinary characters.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            return std::nullopt;
        }
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Characters ||
            token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction) {
            // Comments, processing instructions and runs of text count as well as elements; end
            // tags do not.
            if (++nodes > kMaxSvgNodes) return std::nullopt;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (open.empty() && !document.elements.empty()) return std::nullopt;
            const int index = int(document.elements.size());
            document.elements.push_back({reader.namespaceUri().toString(), reader.name().toString(),
                                         reader.attributes(), {}, {}});
            if (!open.empty()) document.elements[size_t(open.back())].children.push_back(index);
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            // The reader reports an unmatched end tag as an error, not as this token, so the stack
            // is never empty here.
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !open.empty()) {
            document.elements[size_t(open.back())].text += reader.text();
        }
    }
    // atEnd also becomes true on an error, so malformed or truncated text ends the loop normally
    // and is told apart only here.
    if (reader.hasError() || document.elements.empty()) return std::nullopt;
    return document;
}

// Walks the tree as the renderer would expand it, entering the target of a "use" anew for each
// reference. There is deliberately no set of visited nodes: a cycle runs into the depth limit and
// repetition into the visit limit. Four levels of groups, each with ten uses of the next, take 1 +
// 10 * (1 + 2221) = 22221 visits and are refused. The document must have a root, as parse_svg
// ensures.
bool references_are_bounded(const SvgDocument& document) {
    std::unordered_map<QString, int> ids;
    for (size_t i = 0; i < document.elements.size(); ++i) {
        const QString id = document.elements[i].attributes.value(QString(), QStringLiteral("id")).toString();
        // emplace keeps the first of equal ids, the same choice as by_id.
        if (!id.isEmpty()) ids.emplace(id, int(i));
    }
    std::vector<std::pair<int, int>> stack{{0, 0}};
    int visited = 0;
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        // Depth grows by one for a child as well as for a reference, so plain nesting beyond 32
        // below the root is refused too.
        if (depth > kMaxReferenceDepth || ++visited > kMaxReferenceVisits) return false;
        const SvgElement& element = document.elements[size_t(index)];
        if (is_svg_element(element, u"use")) {
            if (auto id = fragment_id(href_of(element))) {
                // A reference to an unknown id adds nothing to the walk.
                if (auto found = ids.find(*id); found != ids.end()) stack.emplace_back(found->second, depth + 1);
            }
        }
        for (int child : element.children) stack.emplace_back(child, depth + 1);
    }
    return true;
}

namespace {

void sanitise_links(SvgElement& element, const EmbeddedImageDecoder& decode) {
    QXmlStreamAttributes kept;
    for (const QXmlStreamAttribute& attribute : element.attributes) {
        const bool is_link = attribute.name() == u"href" &&
                             (attribute.namespaceUri().isEmpty() || attribute.namespaceUri() == kXlinkNamespace);
        if (!is_link) {
            kept.append(attribute);
            continue;
        }
        // The renderer reads links from the XLink attribute only.
        if (fragment_id(attribute.value())) {
            // A plain "href" to a fragment is therefore written under the XLink name as well.
            kept.append(kXlinkNamespace, QStringLiteral("href"), attribute.value().toString());
            continue;
        }
        // On other elements an outside link is dropped while the element itself stays.
        if (!is_svg_element(element, u"image")) continue;
        const auto payload = data_url_payload(attribute.value());
        if (!payload) continue;
        // If decoding fails, the image element is left without a link.
        if (const auto png = decode(*payload)) {
            kept.append(kXlinkNamespace, QStringLiteral("href"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png->toBase64()));
        }
    }
    element.attributes = kept;
}

// Recursion is as deep as the element tree, which references_are_bounded has limited before
// svg_to_rgba calls the writer.
void write_element(QXmlStreamWriter& writer, const SvgDocument& document, int index) {
    const SvgElement& element = document.elements[size_t(index)];
    writer.writeStartElement(element.namespace_uri, element.name);
    writer.writeAttributes(element.attributes);
    // Text of nothing but white space, such as indentation, is not written.
    if (!element.text.trimmed().isEmpty()) writer.writeCharacters(element.text);
    for (int child : element.children) write_element(writer, document, child);
    writer.writeEndElement();
}

}  // namespace

QByteArray write_renderable_svg(SvgDocument& document, const EmbeddedImageDecoder& decode) {
    for (size_t i = 0; i < document.elements.size(); ++i) {
        SvgElement& element = document.elements[i];
        sanitise_links(element, decode);
        if (!element.attributes.hasAttribute(QString(), QStringLiteral("id"))) {
            // The index makes the name unique among generated ids: element 3 becomes
            // "quillery-node-3". It is stored in the document too, because within_render_cost
            // passes it to the renderer.
            element.attributes.append(QStringLiteral("id"), QStringLiteral("quillery-node-%1").arg(i));
        }
    }
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    // Declarations made before the first start tag are placed on the root element.
    writer.writeNamespace(kXlinkNamespace, QStringLiteral("xlink"));
    writer.writeDefaultNamespace(kSvgNamespace);
    write_element(writer, document, 0);
    writer.writeEndDocument();
    return out;
}

}  // namespace quillery
