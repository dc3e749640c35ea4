#include "core/readers/ResultIds.h"

#include "core/text/Unicode.h"

#include <algorithm>

namespace qv::transcript {

namespace {

// An identifier longer than this is taken as a line that never closes it.
constexpr size_t longestOpenId = 65536;

struct SearchEnd {
    size_t resumeAt = 0;     // where an unfinished match may begin
    bool openIdentifier = false; // a key was found but not its closing quote
};

SearchEnd collect(std::string_view bytes, size_t from, std::vector<std::string>& found)
{
    size_t pos = from;
    for (;;) {
        const size_t offset = findPattern(bytes.substr(pos), toolUseIdKey);
        if (offset == std::string_view::npos) {
            const size_t tail = bytes.size() - std::min(bytes.size(), toolUseIdKey.bytes.size() - 1);
            return {std::max(pos, tail), false};
        }
        const size_t key = pos + offset;
        const size_t start = key + toolUseIdKey.bytes.size();
        const size_t quote = bytes.find('"', start);
        if (quote == std::string_view::npos)
            return {key, true};
        found.push_back(unicode::validUtf8(bytes.substr(start, quote - start)));
        pos = quote; // the search goes on from the closing quote
    }
}

} // namespace

std::vector<std::string> resultIds(std::string_view line)
{
    std::vector<std::string> found;
    collect(line, 0, found);
    return found;
}

void ResultIdSearch::feed(std::string_view bytes)
{
    if (m_stopped)
        return;
    m_carry.append(bytes);
    const SearchEnd end = collect(m_carry, 0, m_found);
    m_carry.erase(0, end.resumeAt);
    if (end.openIdentifier && m_carry.size() > toolUseIdKey.bytes.size() + longestOpenId) {
        m_stopped = true;
        m_carry.clear();
    }
}

std::vector<std::string> ResultIdSearch::finish()
{
    std::vector<std::string> found = std::move(m_found);
    m_found.clear();
    m_carry.clear();
    m_stopped = false;
    return found;
}

} // namespace qv::transcript
