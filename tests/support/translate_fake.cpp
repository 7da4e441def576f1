/*
 * Serves canned JSON at the translation path, starting with one default segment so a test may set
 * nothing. The setters serve a new body there, while the two overrides only build a reply and
 * return it.
 */
#include "tests/support/translate_fake.hpp"

namespace orva::test {

using Json = nlohmann::json;
using Reply = LoopbackHttpServer::Reply;

namespace {
constexpr const char *PATH = "/translate_a/single";
}

TranslateFake::TranslateFake() {
    segments({"Who founded Malacca?"});
}

// One piece "A" gives [[["A","asal",null,null,10]],null,"ms",...].
Json TranslateFake::translation(const std::vector<std::string> &pieces) {
    Json list = Json::array();
    for (const auto &piece : pieces)
        list.push_back(Json::array({piece, "asal", nullptr, nullptr, 10}));
    return Json::array({list, nullptr, "ms", nullptr, nullptr, nullptr, 1.0, Json::array(), Json::array()});
}

void TranslateFake::segments(const std::vector<std::string> &pieces) {
    reply_json(translation(pieces));
}

void TranslateFake::reply_json(const Json &body) {
    server_.serve(PATH, body.dump(), 200, "application/json");
}

Reply TranslateFake::malformed_reply() const {
    return Reply{200, R"([[["Hello","Halo",null)", "application/json", {}};
}

Reply TranslateFake::reply_with_text(const std::string &text) const {
    // The body is dumped with the mark in it first, so dump never escapes `text`.
    return Reply{200, with_raw_text(translation({TEXT_MARK}).dump(), text), "application/json", {}};
}

} // namespace orva::test
