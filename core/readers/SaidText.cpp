#include "core/readers/SaidText.h"

#include "core/text/ToolText.h"

namespace qv {

std::vector<StreamLine> streamOf(const std::vector<SaidText>& newestFirst)
{
    std::vector<StreamLine> lines;
    for (auto message = newestFirst.rbegin(); message != newestFirst.rend(); ++message) {
        int64_t index = 0;
        for (std::string& line : ToolText::lyricLines(message->text))
            lines.push_back(StreamLine{std::move(line), message->at, index++});
    }
    if (lines.size() > streamLimit)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(streamLimit));
    return lines;
}

} // namespace qv
