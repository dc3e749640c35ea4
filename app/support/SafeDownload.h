#pragma once

#include "app/support/DiscardLater.h"

#include <QByteArrayView>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace qv {

// One GET that holds what comes over the network to the application's rules:
// only addresses UrlPolicy allows, at most so many redirects and none from
// https to http, a cap on the body enforced while it arrives, a time-out on
// silence and a deadline for the whole transfer, and the body as it was sent:
// a compressed reply is refused, as its size on the wire says nothing of what
// it unpacks to. The body goes to a sink piece by piece, never whole into
// memory here. Runs on the thread that made it. Causes name the address in
// its display form (see DisplayAddress.h).
class SafeDownload : public QObject {
public:
    struct Limits {
        qint64 maxBytes = 0;
        // Silence: every byte that arrives starts it again.
        std::chrono::milliseconds timeout{20000};
        // From the start to the last byte, redirects included, so that a
        // server that trickles cannot hold the transfer open for good.
        std::chrono::milliseconds deadline{60000};
        int maxRedirects = 5;
    };

    struct Result {
        enum class Kind {
            response,         // an HTTP response arrived whole; see status
            transportFailure, // no response, or one cut off: the network failed
            refused,          // the rules above, or the sink, stopped it; see cause
        };
        Kind kind = Kind::transportFailure;
        int status = 0;    // the response's HTTP status
        std::string cause; // why it failed or was refused
    };

    // Stores one piece of the body: nothing when stored, else why not.
    using Sink = std::function<std::optional<std::string>(QByteArrayView)>;
    using Done = std::function<void(const Result&)>;

    // Starts at once; `done` is called once, from the event loop, unless the
    // download is stopped first.
    static LaterPtr<SafeDownload> start(QNetworkAccessManager& network, QNetworkRequest request, Limits limits,
                                        Sink sink, Done done, QObject* parent);
    ~SafeDownload() override;

    void stop();

private:
    SafeDownload(QNetworkAccessManager& network, QNetworkRequest request, Limits limits, Sink sink, Done done,
                 QObject* parent);
    void send(const QUrl& url);
    void drop(QNetworkReply* reply);
    // Where the current reply sends us, when it is a redirect.
    [[nodiscard]] std::optional<QUrl> redirectTarget() const;
    void headersArrived();
    void take();
    void refuse(std::string cause);
    void expire();
    void finished();
    void follow(const QUrl& target);
    [[nodiscard]] Result result() const;
    void report(const Result& result);

    QNetworkAccessManager& m_network;
    QNetworkRequest m_request;
    Limits m_limits;
    Sink m_sink;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_deadline = nullptr;
    QUrl m_url;
    int m_redirects = 0;
    qint64 m_received = 0;
    std::optional<std::string> m_refusal;
    std::optional<int> m_answered; // a final status other than 200, whose body is not wanted
};

} // namespace qv
