#include "core/text/Pieces.h"
#include "core/text/Regex.h"
#include "core/text/ToolText.h"
#include "core/text/Unicode.h"

namespace qv::ToolText {

namespace {

constexpr char sentenceMark = '\x01';

// The cleaning rewrites, compiled on first use and kept for the process.
struct Cleaners {
    // A leading bullet, quote mark, "1." or "1)", or run of "#".
    Regex bullet{R"(^([-*•>]|\d+[.)]|#+)\s+)"};
    // [text](address) shows only its text.
    Regex link{R"(\[([^\]]+)\]\([^)]*\))"};
    // _emphasis_ loses its underscores; snake_case words keep theirs.
    Regex underscores{R"((?<!\w)_(\S[^_]*\S)_(?!\w))"};
    // A sentence end followed by white space and what starts a sentence.
    Regex sentenceEnd{R"(([.!?])\s+(?=[A-Z0-9“"(]))"};
};

const Cleaners& cleaners()
{
    static const Cleaners instance;
    return instance;
}

bool isRule(std::string_view line)
{
    return line.find_first_not_of("-*_=#") == std::string_view::npos;
}

std::string clean(std::string_view line)
{
    const Cleaners& c = cleaners();
    std::string text = c.bullet.replaceAll(line, "");
    text = c.link.replaceAll(text, "$1");
    removeAll(text, "**");
    removeAll(text, "`");
    text = c.underscores.replaceAll(text, "$1");
    return c.sentenceEnd.replaceAll(text, std::string("$1") + sentenceMark);
}

void appendSentences(std::vector<std::string>& lines, std::string_view cleaned)
{
    size_t start = 0;
    for (;;) {
        const size_t mark = cleaned.find(sentenceMark, start);
        const std::string_view piece = unicode::trimBlanks(cleaned.substr(start, mark - start));
        if (unicode::characterCount(piece) >= 2)
            lines.push_back(clip(piece, lyricLimit));
        if (mark == std::string_view::npos)
            return;
        start = mark + 1;
    }
}

} // namespace

std::vector<std::string> lyricLines(std::string_view text)
{
    const std::string valid = unicode::validUtf8(text);
    const std::string_view all = valid;
    std::vector<std::string> lines;
    bool insideCode = false;
    size_t start = 0;
    for (bool more = true; more;) {
        const size_t end = all.find('\n', start);
        more = end != std::string_view::npos;
        const std::string_view t = unicode::trimBlanks(all.substr(start, more ? end - start : std::string_view::npos));
        start = end + 1;
        if (t.starts_with("```")) {
            insideCode = !insideCode;
            continue;
        }
        if (insideCode || t.empty() || t.starts_with('|') || t.starts_with('<') || isRule(t))
            continue;
        appendSentences(lines, clean(t));
    }
    return lines;
}

} // namespace qv::ToolText
