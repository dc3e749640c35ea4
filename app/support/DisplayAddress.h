#pragma once

#include <QUrl>

#include <string>

namespace qv {

// A network address as the log, the diagnostics report and messages show it:
// scheme, host, port and path. The user name and password, the query and the
// fragment are where addresses carry tokens and signatures ("?sig=…"), so
// they never appear. An address without a host is no network address but
// whatever the settings held, so none of it appears; nor of one that does not
// parse.
[[nodiscard]] std::string displayAddress(const QUrl& url);

// The text with the address replaced by its display form wherever it is
// written out whole, as Qt's own error messages do.
[[nodiscard]] std::string withAddressShown(std::string text, const QUrl& url);

} // namespace qv
