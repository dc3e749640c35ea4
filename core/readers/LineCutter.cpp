#include "core/readers/LineCutter.h"

namespace qv::transcript {

void LineCutter::clear()
{
    m_held.clear();
    m_held.shrink_to_fit();
    m_size = 0;
    m_oversized = false;
    (void)m_ids.finish();
}

void LineCutter::carryOn(LineCutter&& other)
{
    clear();
    if (other.m_oversized) {
        m_size = other.m_size;
        m_oversized = true;
    } else {
        hold(other.m_held);
    }
    other.clear();
}

CutLine LineCutter::whole(std::string_view piece) const
{
    if (piece.size() <= m_holdLimit)
        return CutLine{piece, piece.size(), false, {}};
    CutLine line{{}, piece.size(), true, {}};
    if (m_findResultIds)
        line.resultIds = resultIds(piece);
    return line;
}

void LineCutter::hold(std::string_view piece)
{
    m_size += piece.size();
    if (!m_oversized && m_size > m_holdLimit) {
        m_oversized = true;
        if (m_findResultIds)
            m_ids.feed(m_held);
        m_held.clear();
        m_held.shrink_to_fit();
    }
    if (!m_oversized) {
        m_held.append(piece);
    } else if (m_findResultIds) {
        m_ids.feed(piece);
    }
}

CutLine LineCutter::release()
{
    CutLine line;
    line.size = m_size;
    line.oversized = m_oversized;
    if (m_oversized) {
        line.resultIds = m_ids.finish();
    } else {
        m_released.swap(m_held);
        m_held.clear();
        line.bytes = m_released;
    }
    m_size = 0;
    m_oversized = false;
    return line;
}

} // namespace qv::transcript
