/*
 * Checks how clean_for_speech turns a written reply into text a voice can read: markup, source
 * footers and web addresses go, and line breaks become sentence breaks. Two tables of inputs and
 * expected outputs feed one parameterised test. Separate tests then cover inputs too long to write
 * out as rows: replies at and over the default limit, and very long runs of one character. The
 * limit counts characters, and the period added after a cut may come on top of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "orva/speech/clean_for_speech.hpp"
#include "orva/text/utf8.hpp"

namespace {

using orva::clean_for_speech;

struct Case {
    std::string input;
    std::string expected;
    // Rows that give no third value run with the default limit, which is far longer than their
    // text, so nothing in them is cut.
    std::size_t max_chars = orva::DEFAULT_SPEECH_MAX_CHARS;
};

// GoogleTest prints a failing parameter through this operator, so a failed row shows its input and
// limit instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Case &c) {
    return out << c.input << " [" << c.max_chars << "]";
}

class CleanForSpeech : public testing::TestWithParam<Case> {};

TEST_P(CleanForSpeech, PreparesTheTextForAVoice) {
    EXPECT_EQ(clean_for_speech(GetParam().input, GetParam().max_chars), GetParam().expected);
}

// The last four rows trace the cut. At 10, "Satu dua. " holds a whole sentence, so the text stops
// there; "Satu dua t" holds none, so it is cut mid-word and gets a period. At 20, "Satu. Dua tiga
// empat" keeps all 20 characters, because going back to "Satu." would lose too much. At 17 the cut
// ends on a comma, which the period replaces.
INSTANTIATE_TEST_SUITE_P(
    Examples, CleanForSpeech,
    testing::Values(Case{"Harga emas naik.\n\nSumber: Contoh\nhttps://contoh.my/emas?id=1", "Harga emas naik"},
                    Case{"Jawapan ringkas.\nSUMBER : Ensiklopedia", "Jawapan ringkas"},
                    Case{"Harga xauusd hari ini **tinggi**.", "Harga X A U U S D hari ini tinggi"},
                    Case{"Langkah\n1. Buka fail\n2) Simpan\n- Tutup", "Langkah. Buka fail. Simpan. Tutup"},
                    Case{"Lihat [panduan](bab-2) dahulu", "Lihat panduan dahulu"},
                    Case{"Nota: *penting* _sekali_", "Nota: penting sekali"},
                    Case{"Baris satu\n\n\nBaris dua", "Baris satu. Baris dua"}, Case{"A\n\n- B", "A. B"},
                    Case{"Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.",
                         "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya"},
                    Case{"https://contoh.my/a\nSumber: x", ""}, Case{"Satu dua. Tiga empat lima", "Satu dua.", 10},
                    Case{"Satu. Dua tiga empat lima enam", "Satu. Dua tiga empat.", 20},
                    Case{"Satu dua tiga empat", "Satu dua t.", 10},
                    Case{"Ya, tentu: boleh, ok", "Ya, tentu: boleh.", 17}));

// The last rows pin the smallest limits: 0 still yields a lone period, and 3 yields "Sat.", four
// characters with the added one.
INSTANTIATE_TEST_SUITE_P(FurtherEdges, CleanForSpeech,
                         testing::Values(
                             // The address swallows the link's closing parenthesis, so the link is no longer one.
                             Case{"Lihat [laman](https://contoh.my/x) ini", "Lihat [laman]( ini"},
                             Case{"Sumber: bukan pengaki di awal", "Sumber: bukan pengaki di awal"},
                             Case{"Jawapan.\n\nSumber Google:\n- Laman A: https://a.my/x\n- Laman B: https://b.my/y",
                                  "Jawapan. Sumber Google:. Laman A:. Laman B:"},
                             Case{"Baris \t satu  \r\n \n\t dua", "Baris satu. dua"},
                             Case{"Guna `ls -l` atau ```cat\nfail```", "Guna ls -l atau cat. fail"},
                             Case{"a `` b", "a b"}, Case{"tanda ` sahaja", "tanda ` sahaja"}, Case{"[[[a](b)", "[[a"},
                             Case{"[a] [b](c)", "[a] b"}, Case{"[](x) [a](x", "[](x) [a](x"},
                             Case{"[a](b [c](d) e", "a e"}, Case{"Tamat...", "Tamat"},
                             Case{"Ya!! Betul?", "Ya!! Betul?"}, Case{"xauusdt dan XAUUSD", "xauusdt dan X A U U S D"},
                             Case{"  3. Perkara\n10) Perkara", "Perkara. Perkara"},
                             Case{"-tiada jarak", "-tiada jarak"}, Case{"\u2022 Titik\n\u2022 Dua", "Titik. Dua"},
                             Case{"a | b > c # d", "a b c d"}, Case{"Teks\nsumber:  pengaki kecil", "Teks"},
                             Case{"", ""}, Case{" . . ", ""},
                             // Cuts count characters, not bytes.
                             Case{"\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9.", 4},
                             Case{"Satu. Dua", ".", 0}, Case{"Satu", "Sat.", 3}));

TEST(CleanForSpeechLength, ExactlyTheLimitIsKeptAndCountedInCharacters) {
    std::string bullets;
    // 1100 pairs make 2200 characters, exactly the default limit, but 5500 bytes, so a limit
    // counted in bytes would cut this text.
    for (int i = 0; i < 1100; ++i)
        bullets += "\u2022\u00b7"; // two characters, five bytes
    ASSERT_EQ(orva::text::length(bullets), 2200u);
    EXPECT_EQ(clean_for_speech(bullets), bullets);
    // One character over the limit is enough to trigger the cut. The extra bullet is dropped
    // again, which is why the result ends with the second character of a pair and a period.
    const auto longer = clean_for_speech(bullets + "\u2022");
    EXPECT_EQ(orva::text::length(longer), 2201u); // 2200 characters and the added period
    EXPECT_TRUE(longer.ends_with("\u00b7."));
}

TEST(CleanForSpeechLength, LongRepliesAreCutAtTheLastSentenceInTheLimit) {
    std::string reply;
    // The repeated sentence takes 37 characters with its space. The 59th ends at character 2182
    // and the 60th at 2219, so the cut must fall after the 59th, inside the 2150 to 2200 window
    // checked below.
    while (orva::text::length(reply) < 3000)
        reply += "Ayat ini cukup panjang untuk dibaca. ";
    const auto spoken = clean_for_speech(reply);
    EXPECT_LE(orva::text::length(spoken), 2200u);
    EXPECT_GT(orva::text::length(spoken), 2150u);
    EXPECT_TRUE(spoken.ends_with("dibaca."));
}

TEST(CleanForSpeechInput, InvalidBytesAndLongBracketRunsStayCorrect) {
    EXPECT_EQ(clean_for_speech("Baik\xff\n\nSumber: x"), "Baik\ufffd");
    // Runs that a naive pattern would retry from every bracket.
    const std::string brackets(20000, '[');
    // Only the innermost bracket pairs with the link, so 19999 of the 20000 remain. The limit of
    // 100000 keeps the length cut out of this test.
    EXPECT_EQ(clean_for_speech(brackets + "a](b)", 100000), std::string(19999, '[') + "a");
    // Carriage returns alone are not a line break and stay as they are; the same run followed by a
    // newline collapses into one sentence break.
    const std::string spaces = "x" + std::string(20000, '\r') + "y";
    EXPECT_EQ(clean_for_speech(spaces, 100000), spaces);
    EXPECT_EQ(clean_for_speech("x" + std::string(20000, '\r') + "\ny", 100000), "x. y");
}

} // namespace
