#include "core/model/JsonSalvage.h"

#include <fmt/format.h>

#include <algorithm>

namespace qv::json {

namespace {

// Builds the document with the library's own builder and copies each member
// of the top-level object aside the moment its value is complete, so that a
// member cut short by the error never counts.
class MemberCollector {
public:
    explicit MemberCollector(Json& document) : m_document(document), m_builder(document, false) {}

    bool null() { return m_builder.null() && completed(); }
    bool boolean(bool value) { return m_builder.boolean(value) && completed(); }
    bool number_integer(Json::number_integer_t value) { return m_builder.number_integer(value) && completed(); }
    bool number_unsigned(Json::number_unsigned_t value) { return m_builder.number_unsigned(value) && completed(); }
    bool number_float(Json::number_float_t value, const std::string& text)
    {
        return m_builder.number_float(value, text) && completed();
    }
    bool string(std::string& value) { return m_builder.string(value) && completed(); }
    bool binary(Json::binary_t& value) { return m_builder.binary(value) && completed(); }

    bool start_object(std::size_t size) { return opened(true) && m_builder.start_object(size); }
    bool key(std::string& name)
    {
        if (m_depth == 1)
            m_key = name;
        return m_builder.key(name);
    }
    bool end_object()
    {
        --m_depth;
        return m_builder.end_object() && completed();
    }
    bool start_array(std::size_t size) { return opened(false) && m_builder.start_array(size); }
    bool end_array()
    {
        --m_depth;
        return m_builder.end_array() && completed();
    }

    // The library's own message quotes the text it read last, which may be a
    // value the user would not want in a log or a report: only the place is
    // told.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& /*exception*/)
    {
        errorAt = position;
        return false;
    }

    Json members = Json::object();
    std::optional<std::string> error;
    std::optional<std::size_t> errorAt;

private:
    bool opened(bool object)
    {
        if (m_depth == 0)
            m_topIsObject = object;
        if (++m_depth > static_cast<int>(maxNestingDepth)) {
            error = fmt::format("nested deeper than {} levels", maxNestingDepth);
            return false;
        }
        return true;
    }

    bool completed()
    {
        if (m_depth == 1 && m_topIsObject)
            members[m_key] = m_document.at(m_key);
        return true;
    }

    Json& m_document;
    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    int m_depth = 0;
    bool m_topIsObject = false;
    std::string m_key;
};

// "line L, column C" of the byte count at which reading stopped, as text
// editors count them: the byte read last is the one that went wrong.
std::string placeOf(std::string_view bytes, std::size_t read)
{
    const std::string_view before = bytes.substr(0, read == 0 ? 0 : std::min(read, bytes.size()) - 1);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    return fmt::format("line {}, column {}", line, before.size() - lineStart + 1);
}

} // namespace

SalvagedObject salvageObject(std::string_view bytes)
{
    Json document;
    MemberCollector collector(document);
    const bool whole = Json::sax_parse(bytes.begin(), bytes.end(), &collector);
    if (whole && document.is_object())
        return {std::move(document), std::nullopt};
    if (whole)
        return {Json::object(), "not a JSON object"};
    if (collector.errorAt)
        return {std::move(collector.members), "not valid JSON at " + placeOf(bytes, *collector.errorAt)};
    return {std::move(collector.members), collector.error.value_or("not JSON")};
}

} // namespace qv::json
