#pragma once

#include <string>
#include <vector>

namespace qv {
class UserDefaults;
}

namespace qv::Diagnostics {

// The report's lines on the user-defaults file: its state, then each key the
// application reads, as "default" when it is not set, "set" when the
// application takes its value, and "set, not valid, so the default applies"
// when it cannot. Values never appear, since a hand edit may have left
// anything there and addresses carry tokens: the two addresses show in their
// display form (see DisplayAddress.h), or the reason they are refused. Keys
// the application does not read are counted, not named. `now` is seconds
// since 1970.
[[nodiscard]] std::vector<std::string> settingsFileLines(const UserDefaults& defaults, double now);

// What of the settings must not leave the machine, should a log line ever
// quote it: the texts the application cannot take, and what the addresses
// carry beyond their display form (user name, password, query, fragment).
[[nodiscard]] std::vector<std::string> settingsPrivateTexts(const UserDefaults& defaults);

} // namespace qv::Diagnostics
