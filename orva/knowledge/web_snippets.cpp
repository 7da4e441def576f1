/*
 * Picks one search result out of an RSS document. The first few item elements are collected, each
 * is scored by how many distinct question words its title and description contain, and the highest
 * score becomes the context. The question and the items are folded alike before they are compared.
 * No direct answer is set, so the snippet serves only as context.
 */
#include "orva/knowledge/web_snippets.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "orva/knowledge/tokens.hpp"
#include "orva/text/html.hpp"
#include "orva/text/utf8.hpp"

namespace orva::web_snippets {
namespace {

constexpr std::size_t ITEMS_READ = 5;
constexpr std::size_t CONTEXT_CHARS = 900;

struct Item {
    std::string title;
    std::string link;
    std::string description;
    int score = 0;
};

std::set<std::string, std::less<>> question_tokens(std::string_view question) {
    // These words are too frequent to say anything about relevance; words of one or two letters
    // are already dropped by word_tokens.
    static const std::set<std::string_view> common{"and", "the", "who", "what", "latest", "current"};
    return knowledge::word_tokens(text::fold(question), common);
}

// All the text inside an element, as the DOM's textContent would give it.
std::string text_content(const pugi::xml_node &node) {
    std::string out;
    for (const auto &child : node.children()) {
        // Feeds may carry their text plain or in CDATA sections, so both node types count as text.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            out += text_content(child);
    }
    return out;
}

// The first `limit` item elements at any depth, in document order.
void collect_items(const pugi::xml_node &node, std::vector<pugi::xml_node> &items, std::size_t limit) {
    for (const auto &child : node.children()) {
        // Tested before each child, so once the limit is reached every level of the recursion
        // stops as well.
        if (items.size() >= limit)
            return;
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) == "item")
            items.push_back(child);
        collect_items(child, items, limit);
    }
}

} // namespace

std::optional<KnowledgeContext> best_snippet(std::string_view rss, std::string_view question) {
    pugi::xml_document document;
    if (!document.load_buffer(rss.data(), rss.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::nullopt;
    // The nodes are only handles into the document, which must therefore outlive them.
    std::vector<pugi::xml_node> nodes;
    collect_items(document, nodes, ITEMS_READ);
    if (nodes.empty())
        return std::nullopt;

    const auto tokens = question_tokens(question);
    std::vector<Item> items;
    for (const auto &node : nodes) {
        Item item;
        item.title = text_content(node.child("title"));
        if (item.title.empty())
            item.title = "Web";
        item.link = std::string(text::trim(text_content(node.child("link"))));
        item.description = text::html_to_text(text_content(node.child("description")));
        const auto searchable = text::fold(item.title + " " + item.description);
        // Counts question words, not occurrences: for "harga emas hari ini", an item reading
        // "Harga emas naik, emas kukuh" scores 2. The match is by substring, so "emas" is also
        // found inside "kemasan".
        item.score = static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [&](const std::string &token) {
            return searchable.find(token) != std::string::npos;
        }));
        items.push_back(std::move(item));
    }
    // A stable sort keeps equal scores in feed order, so the earlier item wins a tie.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.score > b.score; });

    const auto &best = items.front();
    // Only the top item is considered; if it lacks a description or link, the next one is not
    // tried. A question without usable words scores 0 everywhere and also ends here.
    if (best.score <= 0 || best.description.empty() || best.link.empty())
        return std::nullopt;
    return KnowledgeContext{std::string(text::prefix(best.title + ": " + best.description, CONTEXT_CHARS)), best.title,
                            best.link, std::nullopt};
}

} // namespace orva::web_snippets
