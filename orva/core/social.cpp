/*
 * Supplies the fixed Malay replies to greetings, small talk, thanks and frustration, and the help
 * text. Each reply function folds the text and then reduces it in its own way: a greeting to one
 * string of squeezed letters looked up in lists, the rest to words with single spaces matched by
 * regexes. An empty result means the text is not conversation. No member of the core is read or
 * changed here.
 */
#include <array>

#include "orva/core/engine.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;

// Every run of two or more identical characters becomes one ("hiii" -> "hi").
std::string squeeze_repeats(std::string_view s) {
    std::string out;
    // Works on bytes of folded text that holds only a to z by the time it gets here, so no
    // multi-byte character can be cut.
    for (char c : s)
        if (out.empty() || out.back() != c)
            out += c;
    return out;
}

// An exact comparison, so callers must pass words already folded and, for greetings, already
// squeezed.
bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (word == w)
            return true;
    return false;
}

// Lower-case ASCII letters, digits and single spaces; everything else becomes a space.
std::string plain_form(std::string_view text) {
    const auto folded = text::fold(text);
    std::string out;
    bool pending_space = false;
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

} // namespace

// Reduces the line to a key in four steps: fold, split into words, drop a closing addressee, then
// join and squeeze. "Haiii semua!" ends as "hai" and gets the greeting.
std::optional<std::string> ORVACore::_greeting_reply(std::string_view test_text) {
    const auto folded = text::fold(test_text);
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < folded.size();) {
        while (i < folded.size() && !(folded[i] >= 'a' && folded[i] <= 'z'))
            ++i;
        const auto start = i;
        while (i < folded.size() && folded[i] >= 'a' && folded[i] <= 'z')
            ++i;
        // The test skips the empty run left when the text ends in separators. The words are views
        // into `folded`, not copies.
        if (i > start)
            words.push_back(std::string_view(folded).substr(start, i - start));
    }
    // Only the last word is looked at, so "hai orva" is a greeting while "orva hai" gives the key
    // "orvahai" and no reply.
    if (!words.empty() && is_one_of(words.back(), {"orva", "awak", "semua", "jarvis"}))
        words.pop_back();
    std::string joined;
    for (auto w : words)
        joined += w;
    // Squeezing comes after joining, so equal letters that meet at a word edge merge too. The
    // lists below therefore hold no doubled letters.
    const auto key = squeeze_repeats(joined);
    if (is_one_of(key, {"salam", "asalamualikum", "salamualaikum", "asalamualaikum", "salamsejahtera"}))
        return "Waalaikumsalam warahmatullahi wabarakatuh.";
    if (is_one_of(key, {"hi", "hai", "hye", "helo"}))
        return "Hai! Saya sedia membantu. Apa yang anda perlukan?";
    return std::nullopt;
}

std::optional<std::string> ORVACore::_conversation_reply(std::string_view text) {
    const auto plain = plain_form(text);
    // The greeting before and the name after are optional, but nothing else may stand beside the
    // question: "hai apa khabar orva" matches, "apa khabar dunia" does not.
    static const Regex wellbeing(R"((?:(?:hai|hi|hye|hello|helo)\s+)?(?:how are you|how r u|apa khabar|)"
                                 R"(awak (?:ok|okay|sihat))(?:\s+(?:orva|jarvis))?)");
    if (wellbeing.full_match(plain))
        return "Saya baik dan sedia membantu. Awak pula macam mana?";
    // Matched against the whole line, so thanks followed by a request is not swallowed by this
    // reply.
    static const Regex thanks(R"((?:terima kasih|thanks|thank you|tq)(?:\s+(?:orva|jarvis))?)");
    if (thanks.full_match(plain))
        return "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.";

    // Recognises a request to explain a word that `insult` would also catch. It is tied to the
    // start of the line, so "terangkan bodoh" is let go while "bodoh, terangkan" still gets the
    // apology.
    static const Regex informational(
        R"(^(?:apa(?:kah)? (?:itu|maksud) |terangkan |jelaskan |ceritakan tentang )(?:babi|bodoh|bangang)\b)");
    static const Regex insult(R"(\b(?:tak faham ke|tidak faham ke|bodoh|bangang|bengap|babi|sial|jawapan salah|)"
                              R"(jawapan mengarut|teruk betul)\b)");
    // "apa ni" said with any stretch of letters ("apaaa niii"), standing as words.
    static const Regex apa_ni(R"(\bapa+\s*ni+\b)");
    // Either pattern may match anywhere in the line; the exception is applied afterwards and holds
    // back the reply for both.
    const bool frustrated = insult.contains_match(plain) || apa_ni.contains_match(plain);
    if (frustrated && !informational.match_start(plain))
        return "Saya faham awak kecewa. Jawapan saya tadi memang salah faham. Beritahu arahan sekali lagi dan saya "
               "akan jawab secara terus.";
    return std::nullopt;
}

std::string ORVACore::help_text() {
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
    };
    std::string out;
    for (const char *line : LINES) {
        // Puts the break between lines only, leaving none at the end.
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

} // namespace orva
