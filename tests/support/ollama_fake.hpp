#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// The Ollama server: GET /api/tags lists the models, POST /api/chat answers with "message"
// "content", POST /api/generate loads a model. A chat with "stream": true gets the same content
// as one JSON object a line at the fake's pace(): a line a piece, then the line with "done": true.
class OllamaFake : public FakeService {
  public:
    OllamaFake();

    // The model names /api/tags lists, asked anew at every request.
    void models(std::function<std::vector<std::string>()> listed);
    void models(std::vector<std::string> listed) {
        models([listed] { return listed; });
    }
    // What the model says in every chat from now on.
    void chat_reply(const std::string &content);

    // The streamed form of a chat that says `content`, at `pace`; while it waits it sends blank
    // lines.
    static LoopbackHttpServer::Reply streamed(const std::string &content, const Pace &pace);

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;
};

} // namespace orva::test
