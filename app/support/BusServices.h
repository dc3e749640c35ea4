#pragma once

#include <QDBusConnection>

#include <string>
#include <utility>
#include <vector>

namespace qv {

// Whether the desktop services the application relies on answer now, by
// what they do: the screen savers on the session bus and logind on the
// system bus are each asked for a ping; the media controls are the
// application's own MPRIS name, which counts when the session bus says it
// has an owner. A bus that is not there answers nothing.
[[nodiscard]] std::vector<std::pair<std::string, bool>> busServicesAnswering(const QDBusConnection& session,
                                                                           const QDBusConnection& system);

} // namespace qv
