#include "app/support/SavedReports.h"

#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace qv::crash {

namespace {

constexpr const char* seenMarker = ".seen";

int64_t countAfter(std::string_view name, std::string_view label)
{
    const size_t at = name.find(label);
    if (at == std::string_view::npos)
        return 0;
    const char* begin = name.data() + at + label.size();
    int64_t count = 0;
    std::from_chars(begin, name.data() + name.size(), count);
    return count;
}

std::string lastSeen(const std::string& folder)
{
    try {
        const std::string path = joinPath(folder, seenMarker);
        return pathExists(path) ? readWholeFile(path, 256) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::string reportsFolder(const std::string& home)
{
    return Background::file(home, "diagnostics");
}

std::vector<std::string> savedReports(const std::string& folder)
{
    std::vector<std::string> names;
    for (std::string& name : folderEntries(folder).value_or(std::vector<std::string>{})) {
        if (pathExtension(name) == "json")
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

ReportCounts countsInName(std::string_view name)
{
    return ReportCounts{countAfter(name, "-crashes"), countAfter(name, "-hangs")};
}

ReportCounts takeUnseenReports(const std::string& folder)
{
    const std::vector<std::string> names = savedReports(folder);
    const std::string seen = lastSeen(folder);
    ReportCounts unseen;
    for (const std::string& name : names) {
        if (name <= seen)
            break;
        const ReportCounts counts = countsInName(name);
        unseen.crashes += counts.crashes;
        unseen.hangs += counts.hangs;
    }
    if (!names.empty())
        markSeen(folder, names.front());
    return unseen;
}

void markSeen(const std::string& folder, const std::string& name)
{
    if (name <= lastSeen(folder))
        return;
    try {
        writeFileAtomically(joinPath(folder, seenMarker), name);
    } catch (const std::exception&) {
        // Told again next time; nothing is lost.
    }
}

} // namespace qv::crash
