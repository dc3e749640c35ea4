#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

namespace {

// A request that takes longer than this to arrive is dropped.
constexpr int requestTimeoutMs = 2000;
constexpr size_t requestLimit = 64 * 1024;

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// The request's head, or what arrived of it within the time.
std::string readHead(int connection)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < requestLimit) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, requestTimeoutMs) <= 0)
            break;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    return head;
}

std::string pathOf(const std::string& head)
{
    const size_t start = head.find(' ');
    const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    return end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
}

void writeAll(int connection, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client went away, as a client that gave up does
        done += static_cast<size_t>(n);
    }
}

std::string encode(const LoopbackHttpServer::Response& response)
{
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    if (response.withLength)
        text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + response.body;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_stop, O_CLOEXEC) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    (void)::write(m_stop[1], "x", 1);
    m_thread.join();
    for (const int connection : m_held)
        ::close(connection);
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void LoopbackHttpServer::serve(const std::string& path, Response response)
{
    const std::lock_guard lock(m_mutex);
    m_responses[path] = std::move(response);
}

std::string LoopbackHttpServer::address(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

int LoopbackHttpServer::requests(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

void LoopbackHttpServer::run()
{
    while (true) {
        pollfd ready[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents != 0)
            return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            answer(connection);
    }
}

void LoopbackHttpServer::answer(int connection)
{
    const std::string path = pathOf(readHead(connection));
    Response response{.status = 404, .headers = {}, .body = "not here"};
    {
        const std::lock_guard lock(m_mutex);
        ++m_requests[path];
        if (const auto found = m_responses.find(path); found != m_responses.end())
            response = found->second;
    }
    if (response.silent) {
        m_held.push_back(connection);
        return;
    }
    writeAll(connection, encode(response));
    ::close(connection);
}

} // namespace qv::test
