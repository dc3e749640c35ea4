#include "core/model/ExactNumbers.h"

#include "core/model/JsonFields.h"

namespace qv::json {

namespace {

bool startsNumber(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

bool continuesNumber(char c)
{
    return startsNumber(c) || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number that does not parse on its own leaves the document unparsed too.
bool writtenAsItStands(std::string_view number)
{
    const Json value = Json::parse(number, nullptr, false);
    return value.is_discarded() || value.dump() == number;
}

} // namespace

std::optional<std::string> firstInexactNumber(std::string_view text)
{
    // Outside the strings, every run of number characters is one number.
    bool inString = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (startsNumber(c)) {
            size_t end = at + 1;
            while (end < text.size() && continuesNumber(text[end]))
                ++end;
            const std::string_view number = text.substr(at, end - at);
            if (!writtenAsItStands(number))
                return std::string(number);
            at = end - 1;
        }
    }
    return std::nullopt;
}

} // namespace qv::json
