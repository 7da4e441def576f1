#include <chrono>
#include <thread>

#include "orva/ollama/ollama_client.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/model_server.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/path.hpp"

namespace orva {
namespace {

constexpr net::Seconds FIRST_PROBE{1.0};
constexpr net::Seconds WAITING_PROBE{0.8};
constexpr auto PROBE_INTERVAL = std::chrono::milliseconds(400);

} // namespace

bool OllamaClient::ensure_available(net::Seconds wait) const {
    if (available(FIRST_PROBE))
        return true;
    std::optional<std::filesystem::path> program;
    for (auto &candidate : platform::local_model_server_locations()) {
        if (platform::is_file(candidate)) {
            program = std::move(candidate);
            break;
        }
    }
    // The server is started, never stopped: it outlives this program like any service would.
    if (!program || !platform::Process::start_detached({text::utf8(*program), "serve"}).ok())
        return false;
    // Real time: this waits on a real process, which a test clock could not move along.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::max(wait, net::Seconds(1.0)));
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(PROBE_INTERVAL);
        if (available(WAITING_PROBE))
            return true;
    }
    return false;
}

} // namespace orva
