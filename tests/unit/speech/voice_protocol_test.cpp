/*
 * Checks the helpers that build and read messages for the online voice service, with no connection
 * involved. On the sending side these are the token, the ids, the time stamps, the voice name, and
 * the escaping, splitting and wrapping of the text. On the receiving side they are the server's
 * date and the two kinds of frame. Most checks compare exact strings, so a change of a single
 * character in what is sent shows up here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "orva/speech/voice_protocol.hpp"

namespace vp = orva::voice_protocol;

TEST(VoiceProtocol, TokenMatchesThePublishedVectors) {
    const std::pair<std::int64_t, const char *> vectors[] = {
        {0, "52BC7A17B50DFEC9-28C4394775C8751CD2F6859C030C06DB1489ACAB3B3A7651831FC26895177ED6"},
        {1700000000, "2CD23A2CA0B2595A-F3C846C370E05F9CC83ACC5F995C5F5D87A4D0F14CE8936A0F902E64099E38A2"},
        {1732220000, "1B4C55B1D5AAEE4F-0F5DDEB6C34360C8D23A756B30427A83F6FDE841D934A701A5AB212BD7929816"},
        {1791888000, "492D7694A183A45E-56E821F95D4579C5B7C7E33DC7303FF379EC36D510213555BBBB9EB17EF15876"},
    };
    for (const auto &[seconds, token] : vectors)
        EXPECT_EQ(vp::gec_token(seconds), token) << seconds;
    // The token only changes on five-minute boundaries (the next one is 100 s later).
    EXPECT_EQ(vp::gec_token(1700000000), vp::gec_token(1700000000 + 99));
    // 1700000000 lies 200 s into its 300 s window, so 99 s later is the last second of that window
    // and 100 s later is the first of the next.
    EXPECT_NE(vp::gec_token(1700000000), vp::gec_token(1700000000 + 100));
}

// Connection and request ids are version 4 UUIDs in 32 lower-case hex digits, and never repeat.
TEST(VoiceProtocol, IdsAreVersionFourUuidsInLowerCaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto id = vp::uuid4_hex();
        ASSERT_EQ(id.size(), 32u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        // Position 12 holds the UUID's version. Position 16 holds its variant, whose two top bits
        // are fixed at 10, which leaves 8, 9, a or b.
        EXPECT_EQ(id[12], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;
        seen.insert(id);
    }
    // The set drops duplicates, so a repeated id would leave it with fewer than 200.
    EXPECT_EQ(seen.size(), 200u);
    const auto target = vp::request_target(1700000000);
    const auto at = target.find("ConnectionId=");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of "ConnectionId=", and 12 more reaches the version digit, showing that the
    // target carries an id of the same form.
    EXPECT_EQ(target[at + 13 + 12], '4') << target;
}

TEST(VoiceProtocol, TimestampsAndServerDatesAreEnglishUtc) {
    EXPECT_EQ(vp::js_timestamp(std::chrono::system_clock::from_time_t(1700000000)),
              "Tue Nov 14 2023 22:13:20 GMT+0000 (Coordinated Universal Time)");
    EXPECT_EQ(vp::parse_http_date("Tue, 14 Nov 2023 22:13:20 GMT"), 1700000000);
    EXPECT_EQ(vp::parse_http_date("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    // In order: nothing at all, a missing weekday, an unknown month, and a zone other than GMT.
    for (const char *bad :
         {"", "14 Nov 2023 22:13:20 GMT", "Tue, 14 Foo 2023 22:13:20 GMT", "Tue, 14 Nov 2023 22:13:20 CET"})
        EXPECT_FALSE(vp::parse_http_date(bad)) << bad;
}

TEST(VoiceProtocol, VoiceNamesTakeTheLongForm) {
    EXPECT_EQ(vp::long_voice_name("ms-MY-OsmanNeural"),
              "Microsoft Server Speech Text to Speech Voice (ms-MY, OsmanNeural)");
    // The split falls at the last hyphen, so a locale with three parts stays whole.
    EXPECT_EQ(vp::long_voice_name("zh-CN-liaoning-XiaobeiNeural"),
              "Microsoft Server Speech Text to Speech Voice (zh-CN-liaoning, XiaobeiNeural)");
}

TEST(VoiceProtocol, TextIsEscapedAndSplitWithinTheRequestLimit) {
    // The vertical tab, which XML does not allow, becomes a space, while an ordinary tab stays.
    // The literal is in two parts because the "d" would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(vp::escape_text("a<b>&c\x0b"
                              "d\te"),
              "a&lt;b&gt;&amp;c d\te");

    struct Case {
        std::string text;
        std::size_t limit;
        std::vector<std::string> chunks;
    };
    // Limits count bytes. With 5, two é take 4 and a third would need 6. With 6, "&amp;" does not
    // fit after "abc", so the chunk ends early and the entity opens the next one with the "d". The
    // space or newline at a break is dropped, so blank text gives no chunks.
    const Case cases[] = {
        {"satu dua tiga", 100, {"satu dua tiga"}},
        {"satu dua tiga", 9, {"satu dua", "tiga"}},
        {"baris satu\nbaris dua", 15, {"baris satu", "baris dua"}},
        // No break at all: a hard cut on a character boundary (é is two bytes).
        {"ééééé", 5, {"éé", "éé", "é"}},
        // Never inside an entity.
        {"abc&amp;def", 6, {"abc", "&amp;d", "ef"}},
        {"   ", 2, {}},
    };
    for (const auto &c : cases) {
        const auto chunks = vp::split_requests(c.text, c.limit);
        EXPECT_EQ(chunks, c.chunks) << c.text;
        for (const auto &chunk : chunks)
            EXPECT_LE(chunk.size(), c.limit);
    }
}

TEST(VoiceProtocol, FramesFromTheServiceAreParsed) {
    const auto text = vp::parse_text_frame("X-RequestId:ab\r\nPath:turn.end\r\n\r\n{}");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->header("Path"), "turn.end");
    EXPECT_EQ(text->body, "{}");

    const std::string head = "Content-Type:audio/mpeg\r\nPath:audio\r\n";
    // A binary frame opens with the length of its headers in two bytes, high byte first. The
    // headers here take 37 bytes, so the high byte is zero; whatever follows them is the body.
    std::string frame{'\0', static_cast<char>(head.size())};
    frame += head + "MP3";
    const auto audio = vp::parse_binary_frame(frame);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->header("Path"), "audio");
    EXPECT_EQ(audio->body, "MP3");

    // The first two bytes claim 0x7f61 bytes of headers, but two bytes follow, so the frame is
    // refused. The single byte below is too short even to hold the length.
    EXPECT_FALSE(vp::parse_binary_frame(std::string("\x7f"
                                                    "abc",
                                                    4)));
    EXPECT_FALSE(vp::parse_binary_frame("x"));
}

TEST(VoiceProtocol, SsmlCarriesTheLongVoiceNameAndProsody) {
    // The prosody values are given as rate, volume, pitch but written out with pitch first, so a
    // mix-up of their order would show in this string.
    EXPECT_EQ(vp::ssml("ms-MY-YasminNeural", {"-3%", "+0%", "-10Hz"}, "Selamat pagi"),
              "<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' xml:lang='en-US'><voice "
              "name='Microsoft Server Speech Text to Speech Voice (ms-MY, YasminNeural)'><prosody pitch='-10Hz' "
              "rate='-3%' volume='+0%'>Selamat pagi</prosody></voice></speak>");
}
