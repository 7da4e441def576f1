/*
 * Answers greetings, small talk, thanks and frustration with fixed Malay sentences, and builds the
 * help text. The two reply functions run a cheap test over the raw bytes first, and only then fold
 * the text, reduce it and compare it with word lists or regexes. An empty result tells the caller
 * that the line is not conversation. The cheap tests must let through whatever the later matching
 * could accept, so a new word or pattern has to pass both. Nothing is kept between calls except
 * the regexes, which are built on first use.
 */
#include <algorithm>
#include <array>
#include <cstdint>

#include "orva/core/routing/social.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;

// Every run of two or more identical characters becomes one ("hiii" -> "hi").
std::string squeeze_repeats(std::string_view s) {
    // Compares with the last character written rather than the last one read, so a run of any
    // length shrinks to one: "helloo" gives "helo".
    std::string out;
    for (char c : s)
        if (out.empty() || out.back() != c)
            out += c;
    return out;
}

// Lower-case ASCII letters, digits and single spaces; everything else becomes a space.
std::string plain_form(std::string_view text) {
    const auto folded = text::fold(text);
    std::string out;
    bool pending_space = false;
    // A separator is only remembered here and written when the next kept character arrives.
    // Leading and trailing ones therefore leave nothing: " Terima -- kasih!" gives "terima kasih",
    // which the whole-line patterns need.
    for (char c : folded) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            if (pending_space && !out.empty())
                out += ' ';
            pending_space = false;
            out += c;
        } else {
            pending_space = true;
        }
    }
    return out;
}

// Every reply of _conversation_reply needs one of these words (or a word starting "apa" or
// "thank"); most lines have none and are let go without folding or matching. Keep in step
// with the patterns there. Non-ASCII text is always looked at, since folding can make ASCII.
bool may_be_conversation(std::string_view text) {
    static constexpr std::array<std::string_view, 12> WORDS{"how",   "awak",  "terima",  "tq",     "faham", "jawapan",
                                                            "teruk", "bodoh", "bangang", "bengap", "babi",  "sial"};
    std::string word;
    // Runs one step past the end, where a made-up space closes the last word; without it "tq"
    // alone would never be looked up.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c >= 0x80)
            return true;
        // Setting bit 0x20 lower-cases an ASCII letter and moves no other ASCII character into a
        // to z.
        const unsigned lower = c | 0x20u;
        if (lower >= 'a' && lower <= 'z') {
            word += static_cast<char>(lower);
            continue;
        }
        if (!word.empty() && (word.starts_with("apa") || word.starts_with("thank") ||
                              std::find(WORDS.begin(), WORDS.end(), word) != WORDS.end()))
            return true;
        word.clear();
    }
    return false;
}

} // namespace

// Folds its argument itself, so text that was not folded beforehand gives the same kind of match.
std::optional<std::string> greeting_reply(std::string_view test_text) {
    static constexpr std::array<std::string_view, 4> TRAILING{"orva", "awak", "semua", "jarvis"};
    // These lists are compared with a squeezed key, so their entries must be spelt without doubled
    // letters: "assalamualaikum" arrives as "asalamualaikum" and "hello" as "helo".
    static constexpr std::array<std::string_view, 5> SALAM{"salam", "asalamualikum", "salamualaikum", "asalamualaikum",
                                                           "salamsejahtera"};
    static constexpr std::array<std::string_view, 4> HELLO{"hi", "hai", "hye", "helo"};
    // A greeting is spelt with these letters only; a line with any other ASCII letter (nearly
    // every question) cannot be one, and is let go before any folding.
    static constexpr std::uint32_t LETTERS = [] {
        // One bit for each letter, 'a' in bit 0 up to 'z' in bit 25. It is computed from the lists
        // at compile time, so a word added to one of them widens the mask by itself.
        std::uint32_t mask = 0;
        auto add = [&](const auto &list) {
            for (auto word : list)
                for (char c : word)
                    mask |= 1u << (c - 'a');
        };
        add(TRAILING);
        add(SALAM);
        add(HELLO);
        return mask;
    }();

    // "buka chrome" is turned away at its first letter, since no listed word has a 'b'. Bytes of
    // non-ASCII characters stay above 'z' and pass, because folding may turn them into ASCII
    // letters.
    for (unsigned char c : test_text) {
        const unsigned lower = c | 0x20u;
        if (lower >= 'a' && lower <= 'z' && !(LETTERS & (1u << (lower - 'a'))))
            return std::nullopt;
    }

    const auto folded = text::fold(test_text);
    std::vector<std::string_view> words;
    // Cuts the folded text into runs of letters; digits and punctuation only separate. The views
    // point into `folded`, which must stay unchanged while `words` is in use.
    for (std::size_t i = 0; i < folded.size();) {
        while (i < folded.size() && !(folded[i] >= 'a' && folded[i] <= 'z'))
            ++i;
        const auto start = i;
        while (i < folded.size() && folded[i] >= 'a' && folded[i] <= 'z')
            ++i;
        if (i > start)
            words.push_back(std::string_view(folded).substr(start, i - start));
    }
    auto in = [](std::string_view word, const auto &list) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    // Drops one addressee at most, and only at the end. A line holding nothing else leaves an
    // empty key, which matches no list.
    if (!words.empty() && in(words.back(), TRAILING))
        words.pop_back();
    std::string joined;
    // Joined without spaces so that a greeting written in pieces still matches: "Assalamu alaikum"
    // becomes "assalamualaikum", then "asalamualaikum".
    for (auto w : words)
        joined += w;
    const auto key = squeeze_repeats(joined);
    if (in(key, SALAM))
        return "Waalaikumsalam warahmatullahi wabarakatuh.";
    if (in(key, HELLO))
        return "Hai! Saya sedia membantu. Apa yang anda perlukan?";
    return std::nullopt;
}

std::optional<std::string> conversation_reply(std::string_view text) {
    if (!may_be_conversation(text))
        return std::nullopt;
    const auto plain = plain_form(text);
    // This pattern and the next must cover the whole line, so "terima kasih, buka Chrome" gets no
    // thanks reply and is left for the caller to handle.
    static const Regex wellbeing(R"((?:(?:hai|hi|hye|hello|helo)\s+)?(?:how are you|how r u|apa khabar|)"
                                 R"(awak (?:ok|okay|sihat))(?:\s+(?:orva|jarvis))?)");
    if (wellbeing.full_match(plain))
        return "Saya baik dan sedia membantu. Awak pula macam mana?";
    static const Regex thanks(R"((?:terima kasih|thanks|thank you|tq)(?:\s+(?:orva|jarvis))?)");
    if (thanks.full_match(plain))
        return "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.";

    // A question about one of these words is not an outburst: "apa itu babi" also matches
    // `insult`, and this exception keeps it from getting the apology.
    static const Regex informational(
        R"(^(?:apa(?:kah)? (?:itu|maksud) |terangkan |jelaskan |ceritakan tentang )(?:babi|bodoh|bangang)\b)");
    // Searched for anywhere in the line, but as whole words: "sialan" does not count as "sial".
    static const Regex insult(R"(\b(?:tak faham ke|tidak faham ke|bodoh|bangang|bengap|babi|sial|jawapan salah|)"
                              R"(jawapan mengarut|teruk betul)\b)");
    // "apa ni" said with any stretch of letters ("apaaa niii"), standing as words.
    static const Regex apa_ni(R"(\bapa+\s*ni+\b)");
    const bool frustrated = insult.contains_match(plain) || apa_ni.contains_match(plain);
    if (frustrated && !informational.match_start(plain))
        return "Saya faham awak kecewa. Jawapan saya tadi memang salah faham. Beritahu arahan sekali lagi dan saya "
               "akan jawab secara terus.";
    return std::nullopt;
}

std::string help_text() {
    static constexpr std::array LINES{
        "ARAHAN ORVA",
        "\u2022 buka Chrome / Notepad / Calculator / Explorer / Settings",
        "\u2022 buka YouTube di Chrome / buka Gmail guna Edge",
        "\u2022 buka YouTube kemudian buka lagu [tajuk]",
        "\u2022 cari video [tajuk] di YouTube",
        "\u2022 tutup Chrome (memerlukan pengesahan)",
        "\u2022 status sistem / penggunaan RAM",
        "\u2022 ambil screenshot",
        "\u2022 cari fail laporan",
        "\u2022 buat folder Projek Baru / buat fail nota.txt",
        "\u2022 salin fail C:\\asal.txt ke C:\\Folder",
        "\u2022 pindah fail C:\\asal.txt ke C:\\Folder (pengesahan)",
        "\u2022 tukar nama fail C:\\lama.txt kepada baru.txt (pengesahan)",
        "\u2022 cari web cuaca Kuala Lumpur",
        "\u2022 naikkan/turunkan volume atau mute",
        "\u2022 padam fail C:\\lokasi\\fail.txt (ke Recycle Bin + pengesahan)",
        "\u2022 shutdown dalam 5 minit (memerlukan pengesahan)",
        "\u2022 restart komputer / kunci komputer (memerlukan pengesahan)",
        "\u2022 status akses admin",
        "\u2022 PowerShell: Get-Process (paparan + pengesahan sebelum jalan)",
        "\u2022 arahan Windows lain boleh dirancang Google AI dan mesti disahkan",
        "\u2022 tanya apa sahaja apabila Google AI atau Ollama aktif",
        "\u2022 urungkan / sejarah tindakan",
    };
    std::string out;
    // The line break goes before each line except the first, so the text ends without one.
    for (const char *line : LINES) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

} // namespace orva
