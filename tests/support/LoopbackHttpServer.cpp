#include "tests/support/LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <optional>

#include <stdexcept>

namespace qv::test {

namespace {

constexpr int connectionLifetimeMs = 10000;
constexpr qint64 fillerPiece = 64 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

class LoopbackHttpServer::Connection {
public:
    explicit Connection(QTcpSocket* socket) : socket(socket)
    {
        lifetime.setSingleShot(true);
        QObject::connect(&lifetime, &QTimer::timeout, socket, [s = socket] { s->abort(); });
        lifetime.start(connectionLifetimeMs);
    }
    ~Connection() { socket->deleteLater(); }

    // The request once its head is whole.
    std::optional<Request> takeRequest()
    {
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (answered || end < 0)
            return std::nullopt;
        answered = true;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        return request;
    }

    QTcpSocket* socket;
    QTimer lifetime;
    QByteArray buffer;
    bool answered = false;
    qint64 fillerLeft = 0;
    QTimer trickle;
};

LoopbackHttpServer::LoopbackHttpServer()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_server.close();
    for (auto& connection : m_connections)
        QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
}

QUrl LoopbackHttpServer::url(const QByteArray& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromUtf8(path));
}

void LoopbackHttpServer::serve(const QByteArray& path, HttpAnswer answer)
{
    m_answers[path] = std::move(answer);
}

void LoopbackHttpServer::redirect(const QByteArray& path, const QUrl& to, int status)
{
    serve(path, HttpAnswer{.status = status, .headers = {{"Location", to.toEncoded()}}});
}

size_t LoopbackHttpServer::requestsFor(const QByteArray& path) const
{
    size_t count = 0;
    for (const Request& request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections.push_back(std::make_unique<Connection>(socket));
        Connection* connection = m_connections.back().get();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] {
            if (auto request = connection->takeRequest()) {
                m_requests.push_back(*request);
                answer(*connection, *request);
            }
        });
    }
}

void LoopbackHttpServer::answer(Connection& connection, const Request& request)
{
    const auto found = m_answers.find(request.path);
    const HttpAnswer answer = found != m_answers.end() ? found->second : HttpAnswer{.status = 404, .body = "missing"};
    if (answer.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (answer.streamed == 0 && answer.trickle.count() == 0)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    QTcpSocket* socket = connection.socket;
    socket->write(head);
    if (answer.trickle.count() > 0)
        return trickle(connection, answer.body, answer.trickle);
    if (answer.streamed == 0) {
        socket->write(answer.body);
        socket->disconnectFromHost();
        return;
    }
    // Feeds the filler as the client drains it, so that a client that stops
    // reading is seen in streamedBytes().
    connection.fillerLeft = answer.streamed;
    const auto feed = [this, &connection] {
        QTcpSocket* s = connection.socket;
        if (connection.fillerLeft == 0 || s->bytesToWrite() > fillerPiece || s->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 n = std::min(fillerPiece, connection.fillerLeft);
        connection.fillerLeft -= n;
        m_streamed += n;
        s->write(QByteArray(n, 'x'));
        if (connection.fillerLeft == 0)
            s->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

void LoopbackHttpServer::trickle(Connection& connection, const QByteArray& body, std::chrono::milliseconds interval)
{
    QObject::connect(&connection.trickle, &QTimer::timeout, connection.socket,
                     [&connection, body, sent = qsizetype{0}]() mutable {
                         QTcpSocket* socket = connection.socket;
                         if (sent == body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                             connection.trickle.stop();
                             socket->disconnectFromHost();
                             return;
                         }
                         socket->write(body.mid(sent++, 1));
                     });
    connection.trickle.start(interval);
}

} // namespace qv::test
