// Browsers, web sites, web searches and the video site, in a sandbox whose PATH holds only
// recording stand-ins, with the video site played by a loopback server.
#include <gtest/gtest.h>

#include "orva/actions/windows_actions.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/stand_in_site.hpp"

namespace {

using orva::test::LQ;
using orva::test::RQ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orva::test::wait_recorded;
using Calls = std::vector<std::vector<std::string>>;

class WebTest : public orva::test::StandInSiteTest {
  protected:
    // The base address is given with a trailing slash, while results() below builds its addresses
    // with a single one, so the joining must not double it. `site` belongs to the base class and
    // is therefore ready before this member is built.
    orva::WindowsActions actions{
        orva::ActionsConfig{site.base_url() + "/", 3s}}; // generous: these fetches must succeed even on a busy machine

    void SetUp() override {
        // The base must set up first. The recorder then stands in for the default browser in every
        // test, so a launch is written down instead of opening anything.
        StandInSiteTest::SetUp();
        sandbox.add_recorder("xdg-open");
    }
    // `encoded` must already be in query form, for example "Bunga+Raya" for two words.
    std::string results(const std::string &encoded) const {
        return site.base_url() + "/results?search_query=" + encoded;
    }
};

// Programs are added one at a time, so each step shows what the lookup prefers among those present
// so far.
TEST_F(WebTest, BrowsersAreFoundInTheirOrder) {
    EXPECT_EQ(orva::WindowsActions::_find_browser("Google Chrome"), std::nullopt);
    sandbox.add_recorder("chromium");
    EXPECT_EQ(orva::WindowsActions::_find_browser("chrome"), sandbox.bin() / "chromium");
    // With both installed, google-chrome wins over chromium, which served for the same name a
    // moment ago. Letter case and the short form "chrome" make no difference.
    sandbox.add_recorder("google-chrome");
    EXPECT_EQ(orva::WindowsActions::_find_browser("GOOGLE CHROME"), sandbox.bin() / "google-chrome");
    sandbox.add_recorder("microsoft-edge");
    EXPECT_EQ(orva::WindowsActions::_find_browser("Microsoft Edge"), sandbox.bin() / "microsoft-edge");
    sandbox.add_recorder("firefox");
    EXPECT_EQ(orva::WindowsActions::_find_browser("firefox"), sandbox.bin() / "firefox");
    EXPECT_EQ(orva::WindowsActions::_find_browser("opera"), std::nullopt);
}

TEST_F(WebTest, NamedBrowserGetsTheResolvedAddress) {
    sandbox.add_recorder("chromium");
    // The site name becomes a full address before it reaches the browser, and the reply spells the
    // browser as "Google Chrome" however it was typed.
    auto result = actions.open_in_browser("YouTube", "google CHROME");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Baik, saya membuka YouTube di Google Chrome.");
    EXPECT_EQ(wait_recorded(sandbox, "chromium"), Calls{{"https://www.youtube.com"}});

    // Only chromium and xdg-open are present. A browser asked for by name is refused when missing,
    // rather than replaced by another one.
    result = actions.open_in_browser("kucing comel", "firefox");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Firefox tidak ditemui pada komputer ini.");
}

TEST_F(WebTest, SitesAndSearchesOpenInTheDefaultBrowser) {
    // The trailing dot is dropped, and the bare name gets both a scheme and ".com".
    auto result = actions.open_website("github.");
    EXPECT_EQ(result.message, "Laman https://github.com sedang dibuka.");
    // Covers three kinds of encoding: a space becomes "+", "&" becomes "%26" so that it cannot
    // start a new parameter, and U+0101 becomes its two UTF-8 bytes, "%C4%81".
    result = actions.web_search("nasi lemak & teh \u0101");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Saya membuka carian web untuk " + LQ + "nasi lemak & teh \u0101" + RQ + ".");
    // The two launches may be recorded in either order, so the test waits for both and compares
    // them without regard to order.
    EXPECT_EQ(orva::test::in_any_order(wait_recorded(sandbox, "xdg-open", 2)),
              (Calls{{"https://github.com"}, {"https://www.google.com/search?q=nasi+lemak+%26+teh+%C4%81"}}));
}

TEST_F(WebTest, VideoSearchTrimsAndUsesAGivenBrowser) {
    // Spaces at both ends and the trailing dots go, and the trimmed title is used in the reply as
    // well as in the address.
    auto result = actions.youtube_search("  Bunga Raya.. ");
    EXPECT_EQ(result.message, "Saya membuka carian YouTube untuk " + LQ + "Bunga Raya" + RQ + ".");
    EXPECT_EQ(wait_recorded(sandbox, "xdg-open"), Calls{{results("Bunga+Raya")}});

    // Nothing remains of this title after trimming, so it counts as missing.
    result = actions.youtube_search(" . ");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Nyatakan tajuk lagu atau video yang mahu dibuka.");

    result = actions.youtube_search("Bunga", "Edge");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Edge tidak ditemui pada komputer ini.");

    sandbox.add_recorder("firefox");
    result = actions.youtube_search("Bunga", "Firefox");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(wait_recorded(sandbox, "firefox"), Calls{{results("Bunga")}});
    // Still only the first search: neither the refused calls nor the one with a named browser
    // reached the default browser.
    EXPECT_EQ(sandbox.recorded("xdg-open").size(), 1u);
    // A plain search only opens an address; the results page is not fetched.
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(WebTest, PlayOpensTheFirstVideoOfTheResultsPage) {
    // The channel comes first and its id has 11 characters, like a video's, so neither position
    // nor length can rule it out. Only the first id inside a "videoRenderer" is right, and the
    // third entry must not be taken.
    site.serve("/results", R"({"contents":[{"channelRenderer":{"videoId":"CHANNEL0000"}},)"
                           R"({"videoRenderer":{"videoId":"abcDEF12_-x","title":"Bunga"}},)"
                           R"({"videoRenderer":{"videoId":"zzzzzzzzzzz"}}]})");
    const auto result = actions.youtube_play("Bunga Raya");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Saya memainkan " + LQ + "Bunga Raya" + RQ + " di YouTube.");
    EXPECT_EQ(wait_recorded(sandbox, "xdg-open"), Calls{{site.base_url() + "/watch?v=abcDEF12_-x&autoplay=1"}});

    const auto requests = site.requests();
    // Checked with ASSERT because the next lines index into the list. One play means one fetch.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.find("search_query")->second, "Bunga Raya");
    EXPECT_EQ(requests[0].headers.at("user-agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/126 Safari/537.36");
    EXPECT_EQ(requests[0].headers.at("accept-language"), "ms-MY,ms;q=0.9,en;q=0.8");
}

TEST_F(WebTest, PlayFallsBackToTheResultsPage) {
    // Each base fails in its own way. This page answers properly and has an id, but not under
    // "videoRenderer", so no video is found.
    site.serve("/tiada/results", R"({"gridVideoRenderer":{"videoId":"abcDEF12_-x"}})");
    site.serve("/rosak/results", "ralat", 500);
    // Far longer than the 400ms limit given to `fallback` below.
    site.stall("/lambat/results", 5s);
    // The body holds a usable video but arrives slowly. Falling back here shows that the limit
    // covers the whole transfer and not just the wait for the first bytes.
    site.drip("/titis/results", R"({"videoRenderer":{"videoId":"abcDEF12_-x"}})", 100ms, 40);
    // "/hilang" is not served at all.
    const char *bases[] = {"/tiada", "/rosak", "/lambat", "/titis", "/hilang"};
    std::size_t opened = 0;
    for (const char *base : bases) {
        orva::WindowsActions fallback{orva::ActionsConfig{site.base_url() + base, 400ms}};
        const auto started = std::chrono::steady_clock::now();
        const auto result = fallback.youtube_play("Bunga");
        // The bound leaves slack for a slow machine but stays below the 5s stall, so waiting the
        // stall out would fail the test.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << base;
        EXPECT_FALSE(result.success) << base;
        EXPECT_EQ(result.message, "YouTube tidak dapat memilih video pertama secara automatik. Keputusan carian "
                                  "untuk " +
                                      LQ + "Bunga" + RQ + " telah dibuka.")
            << base;
        // Recorded calls add up over the loop, so each base must bring exactly one more, and the
        // newest is the last.
        const auto calls = wait_recorded(sandbox, "xdg-open", ++opened);
        ASSERT_EQ(calls.size(), opened) << base;
        EXPECT_EQ(calls.back(), std::vector<std::string>{site.base_url() + base + "/results?search_query=Bunga"});
    }
}

TEST_F(WebTest, PlayNeedsATitleAndAnInstalledBrowser) {
    // A blank title is refused before anything is fetched.
    auto result = actions.youtube_play("  ");
    EXPECT_EQ(result.message, "Nyatakan tajuk lagu atau video yang mahu dimainkan.");
    EXPECT_TRUE(site.requests().empty());

    // The page has a playable video, so the missing browser is the only reason for the refusal
    // that follows.
    site.serve("/results", R"({"videoRenderer":{"videoId":"abcDEF12_-x"}})");
    result = actions.youtube_play("Bunga", "Chrome");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Chrome tidak ditemui pada komputer ini.");
    sandbox.add_recorder("google-chrome");
    result = actions.youtube_play("Bunga", "Chrome");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(wait_recorded(sandbox, "google-chrome"), Calls{{site.base_url() + "/watch?v=abcDEF12_-x&autoplay=1"}});
    // Neither the refusal nor the successful play fell back to the default browser.
    EXPECT_TRUE(sandbox.recorded("xdg-open").empty());
}

} // namespace
