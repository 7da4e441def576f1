/*
 * Checks the small-talk answers and the help text through ORVACore's static functions, without
 * building a core. Each table line is folded, offered to the greeting matcher and, if that
 * declines, to the conversation matcher; the first reply found is compared with the expected
 * sentence. The help text is checked by its line count and by a few of its lines.
 */
#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "orva/text/utf8.hpp"

namespace {

using orva::ORVACore;

const std::string SALAM = "Waalaikumsalam warahmatullahi wabarakatuh.";
const std::string HAI = "Hai! Saya sedia membantu. Apa yang anda perlukan?";
const std::string BAIK = "Saya baik dan sedia membantu. Awak pula macam mana?";
const std::string SAMA = "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.";
const std::string KECEWA = "Saya faham awak kecewa. Jawapan saya tadi memang salah faham. Beritahu arahan sekali "
                           "lagi dan saya akan jawab secara terus.";

struct Case {
    const char *line;
    std::string expected; // empty: no social reply
};

TEST(Social, GreetingsAndConversationReplies) {
    const Case cases[] = {
        {"Assalamualaikum", SALAM},
        {"salam semua", SALAM},
        {"Salam sejahtera!", SALAM},
        {"Hiii awak", HAI},
        {"hello", HAI},
        {"HAI SEMUA", HAI},
        {"hi 123", HAI},
        {"hi hi", ""},
        {"salam malaysia", ""},
        {"hai, apa khabar?", BAIK},
        {"how r u jarvis", BAIK},
        {"awak ok", BAIK},
        {"terima kasih orva", SAMA},
        {"TQ", SAMA},
        {"terima kasih banyak", ""},
        {"bodoh", KECEWA},
        {"jawapan salah", KECEWA},
        {"apaaa niii??", KECEWA},
        {"apani", KECEWA},
        {"Apa ni?", KECEWA},
        {"apa itu bodoh", ""},
        {"terangkan babi", ""},
        {"sialan", ""},
        // "apa" then "ni" must stand as words: ordinary questions are not frustration.
        {"berapa nilai ringgit", ""},
        {"apa nilai ringgit", ""},
        {"siapa nama awak", ""},
    };
    for (const auto &c : cases) {
        const auto folded = orva::text::fold(c.line);
        // The greeting matcher has to decline "hai, apa khabar?" although it opens with a
        // greeting: a reply here would keep the line from the conversation matcher, which gives
        // BAIK.
        auto reply = ORVACore::_greeting_reply(folded);
        if (!reply)
            reply = ORVACore::_conversation_reply(folded);
        // A line that neither matcher answers reads as an empty string, the mark the rows use for
        // it.
        EXPECT_EQ(reply.value_or(""), c.expected) << c.line;
    }
}

TEST(Social, HelpTextHasItsTwentyThreeLines) {
    const auto help = ORVACore::help_text();
    // The last line has no newline after it, so 22 newlines make 23 lines.
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 22);
    EXPECT_TRUE(help.starts_with("ARAHAN ORVA\n\u2022 buka Chrome / Notepad / Calculator / Explorer / Settings\n"));
    EXPECT_NE(help.find("\u2022 salin fail C:\\asal.txt ke C:\\Folder\n"), std::string::npos);
    EXPECT_TRUE(help.ends_with("\u2022 tanya apa sahaja apabila Google AI atau Ollama aktif\n"
                               "\u2022 urungkan / sejarah tindakan"));
}

} // namespace
