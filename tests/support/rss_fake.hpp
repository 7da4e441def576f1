#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// The RSS form of a web search: GET /search?q=...&format=rss answers a channel of items.
class RssFake : public FakeService {
  public:
    struct Item {
        std::optional<std::string> title; // absent: no such element
        std::optional<std::string> link;
        std::optional<std::string> description; // HTML, escaped into the XML
    };

    RssFake();

    // The items of every feed from now on, in order.
    void items(const std::vector<Item> &items);
    // The feed document holding `items`.
    static std::string feed(const std::vector<Item> &items);

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;
};

} // namespace orva::test
