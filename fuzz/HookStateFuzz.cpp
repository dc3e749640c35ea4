// The hook's state file on arbitrary bytes: those before the first NUL as
// state.json, those after it as the event on standard input. The feed decodes
// the file as it found it; the hook loads it, folds the event in and writes
// it back; the feed and the next event must read what was written.

#include "core/store/StateFile.h"
#include "fuzz/FuzzInput.h"
#include "hook/EventRules.h"
#include "hook/StateDocument.h"

#include <cstdlib>

namespace {

using namespace qv;

constexpr double now = 1772618400.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [state, eventBytes] = fuzz::splitAtNul(data, size);
    (void)decodeStateFile(state, now);

    json::Json root = StateDocument::load(state);
    if (eventBytes) {
        if (const auto event = parseHookEvent(*eventBytes))
            foldEvent(root, *event, now);
    }
    const std::string written = StateDocument::serialise(root);
    // The next hook starts from this file: loading it must give the same document.
    if (StateDocument::serialise(StateDocument::load(written)) != written)
        std::abort();
    (void)decodeStateFile(written, now);
    return 0;
}
