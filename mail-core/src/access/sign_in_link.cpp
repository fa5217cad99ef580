/*
 * Finds the sign-in link of a message and joins it with the one-time code into a single result.
 * The input is prepared once and the code searched first; the link is looked for only if there is
 * a code or the subject speaks of signing in. Candidates come from the HTML anchors or, when there
 * are none, from addresses in the plain text. Each is checked against the exclusions, then scored
 * by its text, its address and the subject.
 */
#include "access/sign_in_link.h"

#include "access/access_code.h"
#include "access/keyword_match.h"
#include "access/web_link.h"
#include "core/unicode.h"
#include "text/html_text.h"
#include "text/patterns.h"

#include <array>
#include <vector>

namespace quillery {
namespace {

constexpr std::size_t kMaxAnchors = 256;
// Words of signing in on the link give 4 and are not enough alone. Without any link text, address,
// token and subject reach 2 + 1 + 1 = 4 and also fail; a "click here" lifts them to 5.
constexpr int kMinimumScore = 5;

constexpr std::array<std::string_view, 38> kSubjectKeywords{
    "sign in", "sign-in", "signin", "log in", "log-in", "login", "magic link", "link magico",
    "link di accesso", "accedi", "accesso", "verify", "verifica", "confirm", "conferma", "reset",
    "reimposta", "connexion", "connecter", "verifier", "confirmer", "anmelden", "anmeldung",
    "bestatigen", "iniciar sesion", "inicia sesion", "acceder", "verificar", "confirmar", "entrar",
    "inloggen", "aanmelden", "bevestig", "ログイン", "確認", "登录", "登入", "验证"};

constexpr std::array<std::string_view, 25> kTextKeywords{
    "sign in", "sign-in", "log in", "login", "magic", "accedi", "verify", "verifica", "confirm",
    "conferma", "reset", "reimposta", "activate", "attiva", "connexion", "anmelden", "bestatigen",
    "iniciar", "verificar", "confirmar", "entrar", "inloggen", "bevestig", "ログイン", "登录"};

// Searched as plain substrings in both the link text and the lower-cased address, so "help" also
// rules out "helpdesk".
constexpr std::array<std::string_view, 32> kExclusions{
    "unsubscribe", "disiscriv", "cancella iscrizione", "abmelden", "desinscri", "privacy", "terms",
    "termini", "condizioni", "/legal", "help", "support", "assistenza", "preferences", "preferenze",
    "view in browser", "visualizza nel browser", "webversion", "facebook.com", "twitter.com",
    "//x.com", "linkedin.com", "instagram.com", "youtube.com", "tiktok.com", "apps.apple.com",
    "play.google.com", "didn't request", "non hai richiesto", "not you", "report", "segnala"};

// The equals signs tie "code=" and "key=" to something being assigned, so the bare words do not
// count.
constexpr std::array<std::string_view, 17> kUrlKeywords{
    "token", "magic", "login", "signin", "sign-in", "sign_in", "auth", "verify", "verification",
    "confirm", "reset", "session", "callback", "otp", "passwordless", "code=", "key="};

struct LinkCandidate {
    std::string url;
    std::string text;
};

struct LinkPatterns {
    // Group 1 is the quoted address and group 2 the content up to the nearest closing tag. The
    // flags ignore case and let the content run over several lines.
    RE2 anchor{"(?is)<a[" + std::string(kWhiteSpaceClass) + "][^>]*?href[" + std::string(kWhiteSpaceClass) +
               "]*=[" + std::string(kWhiteSpaceClass) + "]*[\"']([^\"']+)[\"'][^>]*>(.*?)</a[" +
               std::string(kWhiteSpaceClass) + "]*>"};
    // Stops at blanks, angle brackets, quotes and closing brackets, but takes in punctuation at
    // the end of a sentence, which is removed later.
    RE2 url{"https?://[^" + std::string(kWhiteSpaceClass) + "<>\"'\\)\\]]+"};
};

const LinkPatterns& link_patterns() {
    static const LinkPatterns patterns;
    return patterns;
}

// Has no word rule for short entries, unlike contains_keyword, so words inside an address are
// found.
bool contains_any(std::string_view text, std::span<const std::string_view> words) {
    for (auto word : words) {
        if (text.find(word) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::vector<LinkCandidate> anchor_candidates(std::string_view html) {
    std::vector<LinkCandidate> found;
    const RE2& pattern = link_patterns().anchor;
    const re2::StringPiece input(html.data(), html.size());
    re2::StringPiece groups[3];
    std::size_t pos = 0;
    while (found.size() < kMaxAnchors && pos < html.size() &&
           pattern.Match(input, pos, html.size(), RE2::UNANCHORED, groups, 3)) {
        std::string_view href(groups[1].data(), groups[1].size());
        std::string_view inner(groups[2].data(), groups[2].size());
        // Decoding turns "&amp;" in the address into "&", and the content loses its tags, so that
        // the scoring sees the words of the link.
        found.push_back({decode_html_entities(unicode::trim(href)), html_to_text(inner)});
        pos = static_cast<std::size_t>(groups[0].data() - html.data()) + groups[0].size();
    }
    return found;
}

std::string replace_every(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, pos)) {
        out.append(text.substr(pos, at - pos));
        out.append(with);
        pos = at + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string_view without_trailing_punctuation(std::string_view url) {
    while (!url.empty() && std::string_view(",.!:;?").find(url.back()) != std::string_view::npos) {
        url.remove_suffix(1);
    }
    return url;
}

// The nearest line before `index` that is not blank, or the empty text.
std::string_view nearest_line_above(const std::vector<std::string_view>& lines, std::size_t index) {
    for (std::size_t i = index; i > 0; --i) {
        if (!unicode::is_blank(lines[i - 1])) {
            return lines[i - 1];
        }
    }
    return {};
}

std::vector<LinkCandidate> plain_text_candidates(std::string_view body) {
    std::vector<LinkCandidate> found;
    const auto lines = access_body_lines(body);
    const RE2& pattern = link_patterns().url;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        const re2::StringPiece input(line.data(), line.size());
        re2::StringPiece match;
        std::size_t pos = 0;
        while (pos < line.size() && pattern.Match(input, pos, line.size(), RE2::UNANCHORED, &match, 1)) {
            std::string_view address(match.data(), match.size());
            // The address is taken out of its line so that words inside it do not pass for link
            // text. The nearest line above is put in front, so "Confirm your account:" over a bare
            // address counts for it.
            std::string text = replace_every(line, address, " ");
            const std::string_view above = nearest_line_above(lines, index);
            if (!above.empty()) {
                text = std::string(above) + " " + text;
            }
            found.push_back({std::string(without_trailing_punctuation(address)), std::move(text)});
            // Moves on by the full match, including punctuation that was cut from the stored
            // address.
            pos = static_cast<std::size_t>(match.data() - line.data()) + match.size();
        }
    }
    return found;
}

bool has_long_token(std::string_view url) {
    std::size_t run = 0;
    for (char c : url) {
        bool token_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        // A character such as "/", "." or "=" resets the run, while hyphens continue it: a UUID of
        // 36 characters with its hyphens counts as one token.
        run = token_char ? run + 1 : 0;
        if (run >= 24) {
            return true;
        }
    }
    return false;
}

// The candidate's score, or none when it is no web link or is excluded.
std::optional<int> score_link(const LinkCandidate& candidate, bool subject_has_keyword) {
    if (!web_link_host(candidate.url)) {
        return std::nullopt;
    }
    const std::string lower_url = unicode::to_lower(candidate.url);
    const std::string text = normalize_for_match(unicode::trim(candidate.text));
    // Tested before any points are given, so no score can bring an excluded link back.
    if (contains_any(text, kExclusions) || contains_any(lower_url, kExclusions)) {
        return std::nullopt;
    }
    int score = 0;
    if (contains_keyword(text, kTextKeywords)) {
        score += 4;
    } else if (text.find("clicca qui") != std::string::npos || text.find("click here") != std::string::npos) {
        score += 1;
    }
    if (contains_any(lower_url, kUrlKeywords)) {
        score += 2;
    }
    if (has_long_token(candidate.url)) {
        score += 1;
    }
    if (subject_has_keyword) {
        score += 1;
    }
    return score;
}

}  // namespace

std::optional<std::string> find_sign_in_link(const AccessInput& input, bool subject_has_sign_in_keyword) {
    std::vector<LinkCandidate> candidates;
    if (input.html) {
        candidates = anchor_candidates(*input.html);
    }
    // Depends on whether anchors were found, not on their scores: a message whose anchors all fail
    // gets no second search in its text.
    if (candidates.empty()) {
        candidates = plain_text_candidates(input.body);
    }
    std::optional<std::string> best;
    int best_score = 0;
    for (auto& candidate : candidates) {
        auto score = score_link(candidate, subject_has_sign_in_keyword);
        // On equal scores the earlier link stays. The address can be moved out because the scoring
        // of this candidate is finished.
        if (score && *score >= kMinimumScore && (!best || *score > best_score)) {
            best = std::move(candidate.url);
            best_score = *score;
        }
    }
    return best;
}

std::optional<AccessMatch> access_matches(std::string_view subject, std::optional<std::string_view> text_body,
                                          std::optional<std::string_view> html_body) {
    const AccessInput input = prepare_access_input(subject, text_body, html_body);
    auto code = find_access_code(input);
    const bool sign_in_subject = contains_keyword(normalize_for_match(input.subject), kSubjectKeywords);
    std::optional<std::string> link;
    // Without a code or a sign-in subject an ordinary message is not searched for links. When only
    // the code led here, the link misses the subject's point and needs 5 from its text and
    // address.
    if (code || sign_in_subject) {
        link = find_sign_in_link(input, sign_in_subject);
    }
    if (!code && !link) {
        return std::nullopt;
    }
    AccessMatch match;
    // The code and its written form are set together or not at all, so a result with just a link
    // has neither.
    if (code) {
        match.code = std::move(code->code);
        match.matched_text = std::move(code->matched_text);
    }
    match.link = std::move(link);
    return match;
}

std::optional<std::string> link_host(const AccessMatch& match) {
    if (!match.link) {
        return std::nullopt;
    }
    return web_link_host(*match.link);
}

}  // namespace quillery
