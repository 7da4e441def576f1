#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// One edition of the MediaWiki API: GET /w/api.php with list=search answers the search results
// in the order set; with prop=extracts it answers the introduction of the page asked for.
class WikipediaFake : public FakeService {
  public:
    struct Article {
        std::string title;
        std::string snippet; // HTML, as the search returns it
        std::optional<long> page_id;
        std::string extract; // empty: the page has no "extract" member
    };

    explicit WikipediaFake(std::string language);

    const std::string &language() const { return language_; }
    // The search results, in order, for every search from now on.
    void articles(std::vector<Article> found);
    // Extract requests answer this status (200 again puts them back).
    void extract_status(int status);

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;

  private:
    LoopbackHttpServer::Reply answer(const LoopbackHttpServer::Request &request) const;

    std::string language_;
    std::vector<Article> articles_;
    int extract_status_ = 200;
    mutable std::mutex mutex_;
};

} // namespace orva::test
