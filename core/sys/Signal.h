#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

// A notification inside the process. Handlers connect and get a token to
// disconnect with. Emitting runs the handlers on the emitting thread (the main
// thread, where every model object lives); the list itself is guarded, so a
// handler may connect or disconnect others, and one disconnected while an
// emission is under way is not called after that.
class Signal {
public:
    using Handler = std::function<void()>;
    using Token = uint64_t;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Token connect(Handler handler);
    void disconnect(Token token);
    void emit() const;
    [[nodiscard]] size_t connections() const;

private:
    mutable std::mutex m_mutex;
    std::map<Token, std::shared_ptr<const Handler>> m_handlers;
    Token m_next = 1;
};

} // namespace qv
