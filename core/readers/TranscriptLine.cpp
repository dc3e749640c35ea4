#include "core/readers/TranscriptLine.h"

#include "core/readers/ResultIds.h"

namespace qv::transcript {

Line::Line(std::string_view bytes) : m_size(bytes.size()), m_bytes(bytes)
{
    if (m_size > hugeLine)
        m_hugeResultIds = resultIds(bytes);
}

Line::Line(uint64_t size, std::vector<std::string> resultIds)
    : m_size(size), m_parsed(true), m_hugeResultIds(std::move(resultIds))
{
}

const LineRecord* Line::object(LineDecoder& decoder)
{
    if (!m_parsed)
        setRecord(decoder.record(m_bytes));
    return m_record.get();
}

void Line::setRecord(std::optional<LineRecord> record)
{
    m_parsed = true;
    if (record)
        m_record = std::make_unique<LineRecord>(std::move(*record));
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

} // namespace qv::transcript
