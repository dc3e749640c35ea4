#include "core/sys/Signal.h"

#include <vector>

namespace qv {

Signal::Token Signal::connect(Handler handler)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_handlers.emplace(token, std::make_shared<const Handler>(std::move(handler)));
    return token;
}

void Signal::disconnect(Token token)
{
    std::lock_guard lock(m_mutex);
    m_handlers.erase(token);
}

void Signal::emit() const
{
    std::vector<Token> tokens;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [token, handler] : m_handlers)
            tokens.push_back(token);
    }
    for (const Token token : tokens) {
        std::shared_ptr<const Handler> handler;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_handlers.find(token);
            if (found == m_handlers.end())
                continue;
            handler = found->second;
        }
        // Called without the lock, so that the handler may change the list.
        (*handler)();
    }
}

size_t Signal::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.size();
}

} // namespace qv
