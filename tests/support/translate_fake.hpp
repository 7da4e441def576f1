#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// The translation endpoint: GET /translate_a/single?client=gtx&sl=..&tl=..&dt=t&q=.. answers a
// nested array whose first element lists [translated, original, ...] segments.
class TranslateFake : public FakeService {
  public:
    TranslateFake();

    // The translated segments of every reply from now on.
    void segments(const std::vector<std::string> &pieces);
    // Any JSON body at all.
    void reply_json(const nlohmann::json &body);
    // The reply holding `pieces` as the endpoint writes it.
    static nlohmann::json translation(const std::vector<std::string> &pieces);

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;
};

} // namespace orva::test
