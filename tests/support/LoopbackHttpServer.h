#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace qv::test {

// What the server answers to one path.
struct HttpAnswer {
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // More than zero: that many filler bytes instead of the body, without a
    // length, written only as fast as the client takes them.
    qint64 streamed = 0;
    // Accepts the request and never answers.
    bool silent = false;
    // More than zero: the body one byte at a time, this often, without a
    // length; never silent long enough for a time-out on silence.
    std::chrono::milliseconds trickle{0};
};

// A plain HTTP/1.1 server on 127.0.0.1 and a port of its own, served by the
// test's Qt loop. Unknown paths get a 404; every connection is closed after
// its answer, or after ten seconds whatever happens. Records the requests.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // http://127.0.0.1:port + path
    [[nodiscard]] QUrl url(const QByteArray& path) const;

    void serve(const QByteArray& path, HttpAnswer answer);
    void redirect(const QByteArray& path, const QUrl& to, int status = 302);

    struct Request {
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names in lower case
    };
    [[nodiscard]] const std::vector<Request>& requests() const { return m_requests; }
    [[nodiscard]] size_t requestsFor(const QByteArray& path) const;
    // Body bytes handed to the socket for a streamed answer, all requests together.
    [[nodiscard]] qint64 streamedBytes() const { return m_streamed; }

private:
    class Connection;
    void accept();
    void answer(Connection& connection, const Request& request);
    static void trickle(Connection& connection, const QByteArray& body, std::chrono::milliseconds interval);

    QTcpServer m_server;
    std::map<QByteArray, HttpAnswer> m_answers;
    std::vector<Request> m_requests;
    qint64 m_streamed = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace qv::test
