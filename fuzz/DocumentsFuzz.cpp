// The documents of the state folder on arbitrary bytes: control.json,
// background.json, usage.json and the catalogue and depth indexes. Whatever
// decodes must encode and decode again to the same document, since each is
// written back by its one writer and read by every feed.

#include "core/store/AppearanceFile.h"
#include "core/store/Catalog.h"
#include "core/store/ControlFile.h"
#include "core/store/Depth.h"
#include "core/store/UsageLedger.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

namespace {

using namespace qv;

constexpr double now = 1772618400.0;

template <typename T, typename Encode, typename Decode>
void roundTrip(const std::optional<T>& decoded, Encode encode, Decode decode)
{
    if (decoded && decode(encode(*decoded)) != decoded)
        std::abort();
}

// The figures the scene shows of a usage.
void showUsage(const TokenUsage& usage)
{
    (void)usage.totalTokens();
    (void)usage.todayText();
    (void)usage.costText();
    (void)usage.contextText();
}

void ledger(std::string_view bytes)
{
    const auto decoded = decodeUsageLedger(bytes);
    roundTrip(decoded, encodeUsageLedger, decodeUsageLedger);
    if (!decoded)
        return;
    for (const auto& [id, entry] : decoded->sessions)
        showUsage(entry.usage);
    showUsage(decoded->total());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes = fuzz::asText(data, size);

    const auto control = decodeControlFile(bytes);
    roundTrip(control, encodeControlFile, decodeControlFile);
    if (control)
        (void)control->isFresh(now);

    roundTrip(decodeBackgroundFile(bytes), encodeBackgroundFile, decodeBackgroundFile);
    ledger(bytes);
    roundTrip(Catalog::decode(bytes), Catalog::encode, Catalog::decode);
    roundTrip(Depth::decode(bytes), Depth::encode, Depth::decode);
    return 0;
}
