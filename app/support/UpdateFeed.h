#pragma once

#include "app/support/Version.h"

#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace qv {

// The update feed: one JSON object naming the latest release,
//   {"version": "1.4.0",
//    "notes": "https://quorvalent.app/releases/1.4.0",
//    "download": "https://quorvalent.app/download"}
// "notes" may be left out. Other keys are ignored, so the feed can grow.
struct UpdateFeed {
    Version version;
    std::optional<QUrl> notes;
    QUrl download;
};

// A feed that says something other than the above, in words for the user.
class UpdateFeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UpdateFeedError. Both addresses are opened in the user's browser,
// so each must be an https address with a host.
[[nodiscard]] UpdateFeed parseUpdateFeed(std::string_view bytes);

// An address the browser may be handed: https with a host, no user name or
// password.
[[nodiscard]] bool isBrowserAddress(const QUrl& address);

} // namespace qv
