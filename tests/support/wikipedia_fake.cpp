/*
 * Answers both kinds of API request from one list of articles set by the test. A search returns
 * the whole list whatever its query, and an extract request then finds an article by the page id
 * the search gave out. The mutex guards the list and the extract status, so a test can change them
 * while the server is answering.
 */
#include "tests/support/wikipedia_fake.hpp"

#include <nlohmann/json.hpp>

namespace orva::test {

using Json = nlohmann::json;
using Reply = LoopbackHttpServer::Reply;

namespace {

std::string param(const LoopbackHttpServer::Request &request, const std::string &key) {
    const auto it = request.params.find(key);
    // A missing parameter reads as empty, so the comparisons in answer fail instead of throwing.
    return it == request.params.end() ? std::string() : it->second;
}

Json search_result(const WikipediaFake::Article &article) {
    Json result{{"ns", 0}, {"title", article.title}, {"snippet", article.snippet}, {"wordcount", 420}};
    // Without an id the result has no "pageid" member, and no extract request can match the
    // article.
    if (article.page_id)
        result["pageid"] = *article.page_id;
    return result;
}

} // namespace

WikipediaFake::WikipediaFake(std::string language) : language_(std::move(language)) {
    server_.on("/w/api.php", [this](const LoopbackHttpServer::Request &request) { return answer(request); });
}

void WikipediaFake::articles(std::vector<Article> found) {
    std::lock_guard lock(mutex_);
    articles_ = std::move(found);
}

void WikipediaFake::extract_status(int status) {
    std::lock_guard lock(mutex_);
    extract_status_ = status;
}

Reply WikipediaFake::answer(const LoopbackHttpServer::Request &request) const {
    // Held until the reply is built, so one reply never mixes two lists.
    std::lock_guard lock(mutex_);
    if (param(request, "list") == "search") {
        Json results = Json::array();
        for (const auto &article : articles_)
            results.push_back(search_result(article));
        const Json body{{"batchcomplete", ""},
                        {"query", Json{{"searchinfo", Json{{"totalhits", results.size()}}}, {"search", results}}}};
        return Reply{200, body.dump(), "application/json; charset=utf-8", {}};
    }
    if (param(request, "prop") == "extracts") {
        // Only extract requests are affected; searches still answer 200.
        if (extract_status_ != 200)
            return Reply{extract_status_, "error", "text/plain", {}};
        const auto id = param(request, "pageids");
        Json pages = Json::object();
        for (const auto &article : articles_) {
            // Ids are compared as text: 42 matches "42", but a list such as "42|43" matches
            // nothing.
            if (!article.page_id || std::to_string(*article.page_id) != id)
                continue;
            Json page{{"pageid", *article.page_id}, {"ns", 0}, {"title", article.title}};
            if (!article.extract.empty())
                page["extract"] = article.extract;
            // An unknown id leaves `pages` an empty object, still with status 200. When two
            // articles share an id, the later one wins.
            pages[id] = page;
        }
        return Reply{200,
                     Json{{"batchcomplete", ""}, {"query", Json{{"pages", pages}}}}.dump(),
                     "application/json; charset=utf-8",
                     {}};
    }
    return Reply{400, R"({"error":{"code":"badvalue"}})", "application/json", {}};
}

Reply WikipediaFake::malformed_reply() const {
    return Reply{200, R"({"query": {"search": [{"title": "Melaka", )", "application/json", {}};
}

Reply WikipediaFake::reply_with_text(const std::string &text) const {
    // One result whose snippet is `text`, with no page id, so no extract is asked for.
    const Json body{{"query", Json{{"search", Json::array({Json{{"title", "Melaka"}, {"snippet", TEXT_MARK}}})}}}};
    return Reply{200, with_raw_text(body.dump(), text), "application/json", {}};
}

} // namespace orva::test
