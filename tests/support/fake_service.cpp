#include "tests/support/fake_service.hpp"

namespace orva::test {

using Reply = LoopbackHttpServer::Reply;

Reply FakeService::fault_reply(Fault fault, int status) const {
    Reply reply;
    switch (fault) {
    case Fault::NeverAnswer:
        reply.stall = std::chrono::minutes(1);
        break;
    case Fault::SlowDrip:
        reply = reply_with_text("x");
        reply.body = " ";
        reply.drip_count = 300;
        reply.drip_interval = std::chrono::milliseconds(200);
        break;
    case Fault::Reset:
        reply = reply_with_text("terputus");
        reply.body.resize(reply.body.size() / 2);
        reply.reset = true;
        break;
    case Fault::Status:
        reply = Reply{status, "error", "text/plain", {}};
        break;
    case Fault::Malformed:
        reply = malformed_reply();
        break;
    case Fault::NonUtf8:
        reply = reply_with_text("caf\xE9 \xFF\xFE ok");
        break;
    case Fault::Huge:
        reply = reply_with_text(text_of_bytes(HUGE_BYTES));
        break;
    }
    return reply;
}

void FakeService::misbehave(Fault fault, int status) {
    server_.override_all([reply = fault_reply(fault, status)](const LoopbackHttpServer::Request &) { return reply; });
}

void FakeService::misbehave_on(const std::string &path, Fault fault, int status) {
    server_.on(path, [reply = fault_reply(fault, status)](const LoopbackHttpServer::Request &) { return reply; });
}

std::string text_of_bytes(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    static const std::string word = "kata ";
    while (text.size() + word.size() <= bytes)
        text += word;
    text.resize(bytes, 'k');
    return text;
}

std::string with_raw_text(const std::string &json_with_mark, const std::string &text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            static constexpr char HEX[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += HEX[c >> 4];
            quoted += HEX[c & 0xF];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '"';
    std::string body = json_with_mark;
    const std::string mark = std::string("\"") + TEXT_MARK + "\"";
    if (const auto at = body.find(mark); at != std::string::npos)
        body.replace(at, mark.size(), quoted);
    return body;
}

std::string request_line(const LoopbackHttpServer::Request &request) {
    return request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query);
}

std::string fault_name(const FailureCase &row) {
    switch (row.fault) {
    case Fault::NeverAnswer:
        return "NeverAnswer";
    case Fault::SlowDrip:
        return "SlowDrip";
    case Fault::Reset:
        return "Reset";
    case Fault::Status:
        return "Status" + std::to_string(row.status);
    case Fault::Malformed:
        return "Malformed";
    case Fault::NonUtf8:
        return "NonUtf8";
    case Fault::Huge:
        return "Huge";
    }
    return "Unknown";
}

void PrintTo(const FailureCase &row, std::ostream *out) {
    *out << fault_name(row);
}

std::vector<FailureCase> every_fault() {
    std::vector<FailureCase> faults{
        {Fault::NeverAnswer, 0, ""}, {Fault::SlowDrip, 0, ""}, {Fault::Reset, 0, ""}, {Fault::Malformed, 0, ""}};
    for (int status : {401, 403, 404, 429, 500, 503})
        faults.push_back({Fault::Status, status, ""});
    return faults;
}

testing::AssertionResult message_matches(const std::string &message, const std::string &expected) {
    const bool prefix = expected.ends_with("...");
    const auto wanted = prefix ? expected.substr(0, expected.size() - 3) : expected;
    if (prefix ? message.starts_with(wanted) : message == wanted)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "message \"" << message << "\" is not \"" << expected << "\"";
}

} // namespace orva::test
