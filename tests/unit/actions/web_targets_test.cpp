/*
 * Checks two static functions of WindowsActions on fixed inputs: one turns a typed target into an
 * address, the other finds a video id in a page's text. The loops use EXPECT and print the input,
 * so a failing row is named and the rest still run.
 */
#include <gtest/gtest.h>

#include "orva/actions/windows_actions.hpp"

namespace {

using orva::WindowsActions;

TEST(WebTargets, ResolveByAliasAddressDomainOrSearch) {
    struct Case {
        const char *target;
        const char *url;
    };
    // An address with a scheme is kept as typed, capitals and space included. "nota.txt" is taken
    // for a domain, but "a.b" is searched, and so is "contoh.com lain" because of its second word.
    // In a search a space becomes "+", "&" becomes "%26", and the accented letter its two UTF-8
    // bytes, "%C3%A9".
    const Case cases[] = {
        {"Youtube", "https://www.youtube.com"},
        {"  github.  ", "https://github.com"},
        {"GMAIL", "https://mail.google.com"},
        {"HTTP://Contoh.COM/A b", "HTTP://Contoh.COM/A b"},
        {"https://x.y", "https://x.y"},
        {"contoh.com/laluan?q=1", "https://contoh.com/laluan?q=1"},
        {"www.kedai-buku.my", "https://www.kedai-buku.my"},
        {"nota.txt", "https://nota.txt"},
        {"kedai\u00FC.de", "https://kedai\u00FC.de"},
        {"kucing comel", "https://www.google.com/search?q=kucing+comel"},
        {"a.b", "https://www.google.com/search?q=a.b"},
        {"caf\u00E9 & teh", "https://www.google.com/search?q=caf%C3%A9+%26+teh"},
        {"contoh.com lain", "https://www.google.com/search?q=contoh.com+lain"},
        {"", "https://www.google.com/search?q="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsActions::resolve_web_target(c.target), c.url) << c.target;
}

// Each decoy id also has 11 characters, so only the text around it rules it out: another
// renderer's name, or a space before the colon.
TEST(VideoId, FirstPlainVideoEntryWinsOverOtherKinds) {
    const std::string page =
        R"(<script>var ytInitialData = {"contents":[)"
        R"({"channelRenderer":{"channelId":"UCxxxxxxxxxxxxxxxxxxxxxx","videoId":"CHANNEL0000"}},)"
        R"({"playlistRenderer":{"playlistId":"PL1","videos":[{"childVideoRenderer":{"videoId":"PLAYLIST000"}}]}},)"
        R"({"reelShelfRenderer":{"items":[{"videoRenderer" : {"videoId":"SPACED00000"}}]}},)"
        R"({"videoRenderer":{"videoId":"dQw4w9WgXcQ","title":{"runs":[{"text":"Bunga"}]}}},)"
        R"({"videoRenderer":{"videoId":"SECOND_0000"}}]};</script>)";
    EXPECT_EQ(WindowsActions::_extract_youtube_video_id(page), "dQw4w9WgXcQ");
}

// The ids of 5 and 12 characters fail on length; in the fourth page "title" stands between the
// entry's start and a good id.
TEST(VideoId, AbsentWithoutAnExactEntry) {
    const char *pages[] = {
        "",
        R"({"videoRenderer":{"videoId":"short"}})",
        R"({"videoRenderer":{"videoId":"twelve_chars"}})",
        R"({"videoRenderer":{"title":"x","videoId":"dQw4w9WgXcQ"}})",
        R"({"gridVideoRenderer":{"videoId":"dQw4w9WgXcQ"}})",
    };
    for (const char *page : pages)
        EXPECT_EQ(WindowsActions::_extract_youtube_video_id(page), std::nullopt) << page;
}

} // namespace
