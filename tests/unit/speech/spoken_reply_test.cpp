/*
 * Checks ReplyText, which takes a reply in pieces as it is written and gives out sentences that
 * are ready to be spoken. Once the final text is known, finish says how many of those sentences
 * still stand and what remains to be said. The main test feeds each reply in several piece sizes
 * and compares the outcome with spoken_text on the whole final text, so speaking early must not
 * change what is heard. Further tests pin when a sentence is released or held back, and how a cut
 * reply ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orva/speech/clean_for_speech.hpp"
#include "orva/speech/spoken_reply.hpp"

namespace orva {
namespace {

using ::testing::ElementsAre;

struct Case {
    const char *what;
    std::string pieces;
    std::string shown; // empty: the pieces themselves
    std::size_t max_chars = DEFAULT_SPEECH_MAX_CHARS;
    // The first sentence is given before the last piece.
    bool early = false;
};

// Each row must give the same speech however its pieces are split. Rows marked early must also
// release something before the last piece; the others make no promise about that.
const Case CASES[] = {
    {"plain sentences", "Harga emas naik hari ini. Ini kerana permintaan tinggi! Adakah anda mahu tahu lagi?", "",
     DEFAULT_SPEECH_MAX_CHARS, true},
    {"markdown and a list", "**Langkah** pertama:\n1. Buka `fail` itu.\n2) Simpan [salinan](bab-2) dahulu.\n- Tutup",
     ""},
    {"a web address inside", "Lihat https://contoh.my/emas?id=1 untuk butiran. Harga XAUUSD naik.", ""},
    {"a source footer after the text", "Jawapan ringkas. Kedua.",
     "Jawapan ringkas. Kedua.\n\nSumber: Contoh\nhttps://contoh.my/a"},
    {"a cloud sources block after the text", "Kuala Lumpur ialah ibu negara. Ia besar.",
     "Kuala Lumpur ialah ibu negara. Ia besar.\n\nSumber Google:\n- Wikipedia: https://ms.wikipedia.org/wiki/KL\n"
     "- Portal: https://kl.gov.my"},
    {"a final that differs from the pieces", "Satu dua tiga. Empat lima enam. Tujuh lapan.",
     "Satu dua tiga. Empat lima ENAM. Tujuh lapan sembilan.", DEFAULT_SPEECH_MAX_CHARS, true},
    {"no pieces at all", "", "Ini terjemahan. Ia datang sekaligus."},
    {"longer than the cap", "Ayat pertama di sini. Ayat kedua pula. Ayat ketiga yang panjang sekali lagi.", "", 40,
     true},
    {"a cap below the first sentence's end", "Satu dua tiga empat lima. Enam tujuh.", "", 10},
    {"a footer split across lines", "Ya betul.\nSumber\n: x", ""},
    {"an emoji and several lines", "Baik 😊 faham.\n\n\nBaris dua di sini.\nBaris tiga", ""},
};

// Feeds the pieces `step` bytes at a time (multi-byte characters split too) and then the final.
struct Run {
    std::vector<std::string> given;
    // Counts the sentences released while more pieces were still to come.
    std::size_t given_before_end = 0;
    ReplyText::Ending ending;
};
// Returns everything the reply gave out along with its ending. It also checks on the way that the
// sentences returned by add are the ones the reply itself remembers.
Run run(const Case &c, std::size_t step) {
    ReplyText reply(c.max_chars);
    Run r;
    for (std::size_t at = 0; at < c.pieces.size(); at += step) {
        for (auto &s : reply.add(std::string_view(c.pieces).substr(at, step)))
            r.given.push_back(std::move(s));
        // Skipped for the last piece, so a sentence released by that piece does not count as
        // early.
        if (at + step < c.pieces.size())
            r.given_before_end = r.given.size();
    }
    EXPECT_EQ(r.given, reply.given()) << c.what;
    r.ending = reply.finish(c.shown.empty() ? c.pieces : c.shown);
    return r;
}

// Rebuilds what a listener hears: the first `kept` sentences, then the rest, joined by single
// spaces. Given sentences past `kept` are left out. When "Empat lima enam." becomes "Empat lima
// ENAM.", one sentence is kept and the rest starts at "Empat".
std::string said(const Run &r) {
    std::string all;
    for (std::size_t i = 0; i < r.ending.kept; ++i)
        all += (all.empty() ? "" : " ") + r.given[i];
    if (!r.ending.rest.empty())
        all += (all.empty() ? "" : " ") + r.ending.rest;
    return all;
}

TEST(ReplyText, WhatIsSaidInTheEndIsTheFinalTextPrepared) {
    for (const auto &c : CASES) {
        // One byte at a time is the finest split, while 1000 exceeds the longest row and hands
        // over everything in one call. Nothing can then come before the last piece, so the early
        // check leaves that step out.
        for (std::size_t step : {1u, 3u, 7u, 1000u}) {
            const auto r = run(c, step);
            const auto final_text = c.shown.empty() ? c.pieces : c.shown;
            EXPECT_EQ(said(r), spoken_text(final_text, c.max_chars)) << c.what << ", step " << step;
            if (c.early && step < 1000) {
                EXPECT_GT(r.given_before_end, 0u) << c.what << ", step " << step;
            }
            // Everything given was really part of the final text, except where the final changed.
            if (std::string(c.what) != "a final that differs from the pieces") {
                // A lower `kept` would mean a sentence was spoken that the final text does not
                // have.
                EXPECT_EQ(r.ending.kept, r.given.size()) << c.what << ", step " << step;
            }
        }
    }
}

TEST(ReplyText, SentencesAreGivenAsSoonAsTheWordAfterThemIsWritten) {
    ReplyText reply(DEFAULT_SPEECH_MAX_CHARS);
    EXPECT_TRUE(reply.add("Harga emas naik").empty());
    EXPECT_TRUE(reply.add(" hari ini. Ini").empty()) << "the next word may still grow into an address";
    EXPECT_THAT(reply.add(" kerana"), ElementsAre("Harga emas naik hari ini."));
    EXPECT_TRUE(reply.add(" permintaan tinggi.").empty()) << "the last sentence waits for the end";
    // The first sentence was already given, so the rest begins at the second, and it loses its
    // closing period.
    EXPECT_EQ(reply.finish("Harga emas naik hari ini. Ini kerana permintaan tinggi.").rest,
              "Ini kerana permintaan tinggi");
}

TEST(ReplyText, WhatMayStillChangeIsHeldBack) {
    struct Hold {
        const char *what;
        std::vector<std::string> pieces;
        std::vector<std::string> given;
    };
    // No row calls finish, so `given` is what the pieces release by themselves. In the last row
    // the "1" could begin a sentence until ". Buka " shows it to be a list marker, and it does not
    // hold up "Langkah." in the end.
    const Hold holds[] = {
        {"a line that may become the footer", {"Satu dua.\n", "Sumber ", "lagi"}, {}},
        {"a line that is not the footer", {"Satu dua.\n", "Sumber Google: ", "x"}, {"Satu dua."}},
        {"an open code span", {"Guna `perintah. Dua ", "tiga"}, {}},
        {"a closed code span", {"Guna `perintah`. Dua ", "tiga"}, {"Guna perintah."}},
        {"a link still being written", {"Lihat [panduan. Ini](bab ", "dua"}, {}},
        {"a finished link", {"Lihat [panduan](bab-2). Ini ", "dua"}, {"Lihat panduan."}},
        {"a list marker after a sentence", {"Langkah.\n1", ". Buka ", "fail"}, {"Langkah."}},
    };
    for (const auto &h : holds) {
        ReplyText reply(DEFAULT_SPEECH_MAX_CHARS);
        std::vector<std::string> given;
        for (const auto &piece : h.pieces)
            for (auto &s : reply.add(piece))
                given.push_back(s);
        EXPECT_EQ(given, h.given) << h.what;
    }
}

TEST(SpokenText, ACutReplyEndsWithTheNoteAndAZeroCapSaysNothing) {
    // The cut keeps "Satu dua." and the note follows it, so the result is longer than the cap of
    // 10. The next text has 14 characters, fits within 20 and gets no note.
    EXPECT_EQ(spoken_text("Satu dua. Tiga empat lima", 10), "Satu dua. Selebihnya di skrin.");
    EXPECT_EQ(spoken_text("Satu dua. Tiga", 20), "Satu dua. Tiga");
    EXPECT_EQ(spoken_text("Satu dua. Tiga", 0), "");
    EXPECT_EQ(spoken_text("https://contoh.my", 20), "");
    // Sentences keep their end marks, and a last one without a mark is still returned.
    EXPECT_THAT(speech_sentences("Satu. Dua? Tiga! Empat"), ElementsAre("Satu.", "Dua?", "Tiga!", "Empat"));
    EXPECT_TRUE(speech_sentences("").empty());
}

} // namespace
} // namespace orva
