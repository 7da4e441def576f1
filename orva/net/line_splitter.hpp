#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orva::net {

// Cuts a body that arrives in pieces, cut anywhere, into its lines: each line is handed over
// once its "\n" has come, without the "\n" and without a "\r" just before it.
class LineSplitter {
  public:
    using Handler = std::function<void(std::string_view line)>;

    // Hands over every line that `bytes` completes.
    void feed(std::string_view bytes, const Handler &on_line);
    // The body ended: hands over its last line when it had no "\n" (nothing when it was empty).
    void finish(const Handler &on_line);

  private:
    std::string pending_; // the start of a line whose end has not come yet
};

} // namespace orva::net
