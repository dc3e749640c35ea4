#pragma once

#include <QUrl>

#include <optional>
#include <string>

namespace qv::UrlPolicy {

// What the application fetches from the network: https anywhere, plain http
// only from this machine's own loopback address (a catalogue served locally,
// the tests' server). Nothing when the address may be fetched, else why not.
[[nodiscard]] std::optional<std::string> refusal(const QUrl& url);

// A redirect may not lead from https to plain http, nor to an address that
// may not be fetched at all.
[[nodiscard]] std::optional<std::string> redirectRefusal(const QUrl& from, const QUrl& to);

} // namespace qv::UrlPolicy
