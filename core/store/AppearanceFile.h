#pragma once

#include "core/store/BackgroundFile.h"
#include "core/sys/Signal.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Compact JSON; absent settings are left out, never written as null.
[[nodiscard]] std::string encodeBackgroundFile(const BackgroundFile& file);
// Nothing when "mode" is missing, a word is none of its enumeration's, or a
// present key holds another type: one bad setting discards the good ones too.
[[nodiscard]] std::optional<BackgroundFile> decodeBackgroundFile(std::string_view bytes);

} // namespace qv

namespace qv::Background {

// background.json in the state folder under `home`.
[[nodiscard]] std::string appearancePath(const std::string& home);

// The appearance document, or the default (mode desktop, nothing else) when
// the file is missing, unreadable or does not decode.
[[nodiscard]] BackgroundFile read(const std::string& home);

// Stores the document atomically and then tells every listener of
// didChange(), also when the write failed or nothing changed. Failures are
// logged, never reported: the settings window has nothing to offer instead.
void write(const std::string& home, const BackgroundFile& file);

// Posted after every write of the appearance document, and by the
// application when the desktop's picture changes: either may change the
// wallpaper that resolves from them.
[[nodiscard]] Signal& didChange();

} // namespace qv::Background
