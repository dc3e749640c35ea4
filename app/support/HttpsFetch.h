#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv {

// How much one small document from the network may cost.
struct FetchLimits {
    int64_t maxBytes = 256 * 1024;
    int timeoutMs = 20'000;
    int maxRedirects = 5;
};

// Where the application may fetch from: https with a host name, or plain
// http to a loopback address of this machine, which only a local server (a
// test's) can answer. Addresses with a user name or password are refused, so
// no secret travels in one.
[[nodiscard]] bool isFetchAddress(const QUrl& address);

// A body, or the reason there is none in words for the user.
struct FetchResult {
    std::optional<QByteArray> body;
    QString error;
};

// One GET of a small document under the fetch rules: every redirect must
// lead to a fetch address again and never from https down to http; the body
// may not pass the size cap, and the whole exchange may not pass the time
// limit. The answer must be 200.
class HttpsFetch : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(FetchResult)>;

    // Starts at once. `done` runs once, later, on this thread; never after
    // the object is gone. Destroying the object cancels the fetch.
    HttpsFetch(QNetworkAccessManager& network, const QUrl& address, FetchLimits limits, Done done);
    ~HttpsFetch() override;

private:
    void start(QNetworkAccessManager& network);
    void onRedirected(const QUrl& target);
    void onHeaders();
    void onData();
    void onFinished();
    void fail(const QString& why);
    void deliver(FetchResult result);

    // Where the last hop led.
    QUrl m_current;
    FetchLimits m_limits;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QTimer m_deadline;
};

} // namespace qv
