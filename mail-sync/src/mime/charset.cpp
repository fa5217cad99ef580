/*
 * Turns bytes in some charset into UTF-8 by way of ICU's UTF-16 strings. A byte-order mark settles
 * the encoding; otherwise converter_for maps the label to an ICU converter name, and convert does
 * the work with a converter opened for that one call. There is no error result: an unlisted label,
 * a converter that ICU cannot open and malformed bytes each have a fallback.
 */
#include "mime/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

#include "core/ascii.h"

namespace quillery::mime {
namespace {

// The converter is a C string because ucnv_open needs a terminated name, while the label is only
// compared.
struct Label {
    std::string_view label;
    const char* converter;
};

// WHATWG labels (a selection covering mail in practice) to ICU converter names.
constexpr std::array kLabels{
    Label{"utf-8", "UTF-8"}, Label{"utf8", "UTF-8"}, Label{"unicode-1-1-utf-8", "UTF-8"},
    Label{"unicode11utf8", "UTF-8"}, Label{"x-unicode20utf8", "UTF-8"},
    Label{"us-ascii", "windows-1252"}, Label{"ascii", "windows-1252"}, Label{"ansi_x3.4-1968", "windows-1252"},
    Label{"iso-8859-1", "windows-1252"}, Label{"iso8859-1", "windows-1252"}, Label{"iso_8859-1", "windows-1252"},
    Label{"latin1", "windows-1252"}, Label{"l1", "windows-1252"}, Label{"cp1252", "windows-1252"},
    Label{"windows-1252", "windows-1252"}, Label{"x-cp1252", "windows-1252"}, Label{"cp819", "windows-1252"},
    Label{"iso-8859-2", "ISO-8859-2"}, Label{"latin2", "ISO-8859-2"}, Label{"iso-8859-3", "ISO-8859-3"},
    Label{"iso-8859-4", "ISO-8859-4"}, Label{"iso-8859-5", "ISO-8859-5"}, Label{"iso-8859-6", "ISO-8859-6"},
    Label{"iso-8859-7", "ISO-8859-7"}, Label{"greek", "ISO-8859-7"}, Label{"iso-8859-8", "ISO-8859-8"},
    Label{"iso-8859-8-i", "ISO-8859-8"}, Label{"iso-8859-10", "ISO-8859-10"}, Label{"iso-8859-13", "ISO-8859-13"},
    Label{"iso-8859-14", "ISO-8859-14"}, Label{"iso-8859-15", "ISO-8859-15"}, Label{"latin9", "ISO-8859-15"},
    Label{"iso-8859-16", "ISO-8859-16"},
    Label{"iso-8859-9", "windows-1254"}, Label{"latin5", "windows-1254"}, Label{"iso-8859-11", "windows-874"},
    Label{"tis-620", "windows-874"}, Label{"windows-874", "windows-874"},
    Label{"windows-1250", "windows-1250"}, Label{"cp1250", "windows-1250"}, Label{"windows-1251", "windows-1251"},
    Label{"cp1251", "windows-1251"}, Label{"windows-1253", "windows-1253"}, Label{"windows-1254", "windows-1254"},
    Label{"windows-1255", "windows-1255"}, Label{"windows-1256", "windows-1256"},
    Label{"windows-1257", "windows-1257"}, Label{"windows-1258", "windows-1258"},
    Label{"koi8-r", "KOI8-R"}, Label{"koi8", "KOI8-R"}, Label{"koi8-u", "KOI8-U"}, Label{"ibm866", "IBM866"},
    Label{"cp866", "IBM866"}, Label{"macintosh", "macintosh"}, Label{"mac", "macintosh"},
    Label{"x-mac-cyrillic", "x-mac-cyrillic"},
    Label{"gbk", "GBK"}, Label{"gb2312", "GBK"}, Label{"x-gbk", "GBK"}, Label{"cp936", "GBK"},
    Label{"gb18030", "GB18030"}, Label{"big5", "Big5-HKSCS"}, Label{"big5-hkscs", "Big5-HKSCS"},
    Label{"euc-jp", "EUC-JP"}, Label{"iso-2022-jp", "ISO-2022-JP"}, Label{"shift_jis", "Shift_JIS"},
    Label{"sjis", "Shift_JIS"}, Label{"ms_kanji", "Shift_JIS"}, Label{"windows-31j", "Shift_JIS"},
    Label{"euc-kr", "windows-949"}, Label{"ks_c_5601-1987", "windows-949"}, Label{"windows-949", "windows-949"},
    Label{"utf-16le", "UTF-16LE"}, Label{"utf-16", "UTF-16LE"}, Label{"utf-16be", "UTF-16BE"},
    Label{"utf-7", "UTF-7"}, Label{"unicode-1-1-utf-7", "UTF-7"},
};

// Quotes go as well as blanks, in any mixture, since a label may come straight from a quoted
// parameter: ' "utf-8" ' gives utf-8.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '"')) text.remove_suffix(1);
    return text;
}

const char* converter_for(std::string_view label) {
    label = trim(label);
    for (const auto& entry : kLabels)
        if (ascii::iequals(entry.label, label)) return entry.converter;
    // Not the same as the label iso-8859-1, which the table sends to windows-1252. Byte 0x80
    // becomes the euro sign under that label but the control character U+0080 under an unlisted or
    // empty one.
    return "ISO-8859-1";
}

std::string convert(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(name, &status), ucnv_close);
    if (U_FAILURE(status)) {
        // ICU functions return at once when handed a status that already holds a failure, so it is
        // cleared before the second attempt. The failed open gave a null pointer, for which
        // unique_ptr does not call ucnv_close.
        status = U_ZERO_ERROR;
        converter.reset(ucnv_open("ISO-8859-1", &status));
    }
    static const UChar replacement[] = {0xFFFD};
    ucnv_setSubstString(converter.get(), replacement, 1, &status);
    // Cleared again so that a converter which rejects the substitution string does not turn the
    // next call into a no-op.
    status = U_ZERO_ERROR;
    // With this callback a malformed sequence becomes U+FFFD and the conversion carries on with
    // the bytes after it.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    status = U_ZERO_ERROR;
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string decode_charset(std::string_view bytes, std::string_view label) {
    // The mark is cut off so that it does not appear as U+FEFF at the start of the text. The bytes
    // FF FE 41 00, for example, give "A" whatever the label says.
    if (bytes.starts_with("\xEF\xBB\xBF")) return convert(bytes.substr(3), "UTF-8");
    if (bytes.starts_with("\xFF\xFE")) return convert(bytes.substr(2), "UTF-16LE");
    if (bytes.starts_with("\xFE\xFF")) return convert(bytes.substr(2), "UTF-16BE");
    // Without a mark the label "utf-16" is read as little-endian, following the table.
    return convert(bytes, converter_for(label));
}

}  // namespace quillery::mime
