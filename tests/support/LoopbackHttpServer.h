#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

// A web server of a test's own on 127.0.0.1, on a port the system picks, so
// that nothing a test fetches leaves the machine. It answers each path with
// the response the test set (404 for any other) on a thread of its own, one
// request per connection.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Content-Length, else the body ends where the connection does.
        bool withLength = true;
        // Reads the request and never answers; the connection stays open
        // until the server stops.
        bool silent = false;
    };

    LoopbackHttpServer(); // throws std::runtime_error when it cannot listen
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    void serve(const std::string& path, Response response);
    // "http://127.0.0.1:<port><path>"
    [[nodiscard]] std::string address(std::string_view path) const;
    // How many requests for the path arrived.
    [[nodiscard]] int requests(const std::string& path) const;

private:
    void run();
    void answer(int connection);

    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Response> m_responses;
    std::map<std::string, int> m_requests;
    std::vector<int> m_held; // the silent responses' connections
    std::thread m_thread;
};

} // namespace qv::test
