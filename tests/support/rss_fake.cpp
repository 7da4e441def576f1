/*
 * Builds RSS documents as strings and has the loopback server answer /search with them. Both items
 * and reply_with_text go through feed, so their texts are escaped in one place; malformed_reply
 * bypasses it to send broken XML.
 */
#include "tests/support/rss_fake.hpp"

namespace orva::test {

using Reply = LoopbackHttpServer::Reply;

namespace {

constexpr const char *CONTENT_TYPE = "text/xml; charset=utf-8";

// Quotes stay as they are, because the result is only placed between tags, never in an attribute.
// "a<b" becomes "a&lt;b".
std::string xml_escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// An absent text leaves the element out; an empty one still writes the opening and closing tags.
void element(std::string &out, const char *name, const std::optional<std::string> &text) {
    if (text)
        out += std::string("<") + name + ">" + xml_escape(*text) + "</" + name + ">";
}

} // namespace

// Serves an empty channel from the start, so a search before any call of items finds a valid feed.
RssFake::RssFake() {
    items({});
}

std::string RssFake::feed(const std::vector<Item> &items) {
    std::string out = R"(<?xml version="1.0" encoding="utf-8" ?><rss version="2.0"><channel>)"
                      "<title>Carian</title><link>http://127.0.0.1/search</link><description>Hasil</description>";
    for (const auto &item : items) {
        out += "<item>";
        element(out, "title", item.title);
        element(out, "link", item.link);
        element(out, "description", item.description);
        out += "<pubDate>Mon, 14 Dec 2026 08:00:00 GMT</pubDate></item>";
    }
    return out + "</channel></rss>";
}

void RssFake::items(const std::vector<Item> &items) {
    server_.serve("/search", feed(items), 200, CONTENT_TYPE);
}

// The status is 200 and the channel closes while its item is still open, so only parsing the body
// can reveal the fault.
Reply RssFake::malformed_reply() const {
    return Reply{200, "<rss><channel><item><title>Harga emas</title><link>http://x</channel>", CONTENT_TYPE, {}};
}

Reply RssFake::reply_with_text(const std::string &text) const {
    // A feed whose one item's description is `text`; the words "harga emas" start it.
    return Reply{200, feed({{"Harga emas", "http://127.0.0.1/emas", "harga emas " + text}}), CONTENT_TYPE, {}};
}

} // namespace orva::test
