#pragma once

#include "core/sys/ALog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Reads a whole document of the state folder and decodes it; nothing when the
// file is missing, cannot be read or does not decode. Readers of these
// documents fall back to a default and never repair the file.
template <typename T>
[[nodiscard]] std::optional<T> readDocument(const std::string& path, std::optional<T> (*decode)(std::string_view));

// Makes the state folder under `home` and the document's folder (both 0700),
// encodes the document and replaces the file at `path` atomically (0600). Its
// writers have nothing to offer their callers on failure, so a failure to
// encode (a text that is not UTF-8, as a file name may be) or to write is
// logged as "Couldn't save <what>: <cause>" and otherwise ignored; the old
// file stays in place.
void storeDocument(const std::string& home, const std::string& folder, const std::string& path,
                   const std::function<std::string()>& encode, const ALog::Logger& log, std::string_view what);

// Implementation detail of readDocument: the bytes, or nothing.
[[nodiscard]] std::optional<std::string> readIfPossible(const std::string& path);

template <typename T>
std::optional<T> readDocument(const std::string& path, std::optional<T> (*decode)(std::string_view))
{
    const auto bytes = readIfPossible(path);
    return bytes ? decode(*bytes) : std::nullopt;
}

} // namespace qv
