#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// The Ollama server: GET /api/tags lists the models, POST /api/chat answers with "message"
// "content", POST /api/generate loads a model.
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

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;
};

} // namespace orva::test
