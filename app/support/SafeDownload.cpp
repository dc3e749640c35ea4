#include "app/support/SafeDownload.h"

#include "app/support/DisplayAddress.h"
#include "app/support/UrlPolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <fmt/format.h>

#include <cctype>

namespace qv {

namespace {

// Enough to keep the transfer moving while bounding what Qt holds for us
// between two reads.
constexpr qint64 readBuffer = 256 * 1024;

// Whether the reply is an HTTP response whole: Qt words an error status as
// an error of its own, but a reply that says 200 and still failed failed in
// the transfer (cut off, or a body that would not unpack), which is no answer
// of the server's.
bool isWholeResponse(QNetworkReply::NetworkError error, int status)
{
    const int code = error;
    const bool statusError = (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
                             (code >= 401 && code <= 499);
    return error == QNetworkReply::NoError || (status != 200 && statusError);
}

double seconds(std::chrono::milliseconds span)
{
    return std::chrono::duration<double>(span).count();
}

// The reply's content coding when it is one other than the bytes as they
// are, as a short name fit for a message: the header is the server's text.
std::optional<std::string> contentCoding(const QNetworkReply& reply)
{
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (coding.isEmpty() || coding == "identity")
        return std::nullopt;
    std::string name;
    for (const char c : coding.left(40))
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ',' || c == ' ') ? c : '?';
    return name;
}

} // namespace

LaterPtr<SafeDownload> SafeDownload::start(QNetworkAccessManager& network, QNetworkRequest request, Limits limits,
                                           Sink sink, Done done, QObject* parent)
{
    LaterPtr<SafeDownload> download(new SafeDownload(network, std::move(request), limits, std::move(sink),
                                                     std::move(done), parent));
    download->m_deadline->start(download->m_limits.deadline);
    download->send(download->m_request.url());
    return download;
}

SafeDownload::SafeDownload(QNetworkAccessManager& network, QNetworkRequest request, Limits limits, Sink sink, Done done,
                           QObject* parent)
    : QObject(parent), m_network(network), m_request(std::move(request)), m_limits(limits), m_sink(std::move(sink)),
      m_done(std::move(done))
{
    // Each redirect is looked at here before it is followed.
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_request.setTransferTimeout(static_cast<int>(m_limits.timeout.count()));
    // Asked for explicitly, so that Qt leaves the body as it comes instead of
    // unpacking it unbounded; a server that compresses anyway is refused.
    m_request.setRawHeader("Accept-Encoding", "identity");
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &SafeDownload::expire);
}

SafeDownload::~SafeDownload()
{
    stop();
}

void SafeDownload::send(const QUrl& url)
{
    m_url = url;
    if (auto refusal = UrlPolicy::refusal(m_url)) {
        m_refusal = std::move(refusal);
        QTimer::singleShot(0, this, [this] { report(result()); });
        return;
    }
    QNetworkRequest request = m_request;
    request.setUrl(url);
    m_reply = m_network.get(request);
    m_reply->setParent(this);
    m_reply->setReadBufferSize(readBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &SafeDownload::headersArrived);
    connect(m_reply, &QNetworkReply::readyRead, this, &SafeDownload::take);
    connect(m_reply, &QNetworkReply::finished, this, &SafeDownload::finished);
}

void SafeDownload::drop(QNetworkReply* reply)
{
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void SafeDownload::stop()
{
    m_deadline->stop();
    m_done = nullptr;
    m_sink = nullptr;
    if (m_reply)
        drop(m_reply);
}

std::optional<QUrl> SafeDownload::redirectTarget() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status < 300 || status > 399 || !target.isValid())
        return std::nullopt;
    return m_url.resolved(target.toUrl());
}

void SafeDownload::headersArrived()
{
    // Final answers other than 200 are of no use: their bodies are never read.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status != 200 && !redirectTarget()) {
        m_answered = status;
        m_reply->abort();
        return;
    }
    // A redirect's body is skipped unread, whatever its coding.
    if (const auto coding = contentCoding(*m_reply); coding && !redirectTarget())
        return refuse(fmt::format("{} is compressed ({}), which is not accepted", displayAddress(m_url), *coding));
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
        refuse(fmt::format("{} announces {} bytes, more than the {} taken", displayAddress(m_url), length.toLongLong(),
                           m_limits.maxBytes));
}

void SafeDownload::take()
{
    // A redirect's own body is nothing of ours.
    const bool redirect = m_reply && redirectTarget().has_value();
    while (m_reply && !m_refusal && !m_answered && m_reply->bytesAvailable() > 0) {
        const QByteArray piece = m_reply->read(readBuffer);
        if (redirect)
            continue;
        m_received += piece.size();
        if (m_received > m_limits.maxBytes)
            return refuse(
                fmt::format("{} holds more than the {} bytes taken", displayAddress(m_url), m_limits.maxBytes));
        if (!m_sink)
            return;
        if (auto failure = m_sink(piece))
            return refuse(std::move(*failure));
    }
}

void SafeDownload::refuse(std::string cause)
{
    if (m_refusal || m_answered || !m_reply)
        return;
    m_refusal = std::move(cause);
    // Finishes the reply at once, which reports the refusal.
    m_reply->abort();
}

void SafeDownload::expire()
{
    refuse(fmt::format("{} took longer than {} s", displayAddress(m_url), seconds(m_limits.deadline)));
}

void SafeDownload::finished()
{
    if (m_refusal || m_answered)
        return report(result());
    take();
    if (m_refusal)
        return;
    if (const auto target = redirectTarget(); target && m_reply->error() == QNetworkReply::NoError)
        return follow(*target);
    report(result());
}

void SafeDownload::follow(const QUrl& target)
{
    drop(m_reply);
    if (++m_redirects > m_limits.maxRedirects)
        m_refusal = fmt::format("more than {} redirects", m_limits.maxRedirects);
    else if (auto refusal = UrlPolicy::redirectRefusal(m_url, target))
        m_refusal = std::move(refusal);
    if (m_refusal)
        return report(result());
    send(target);
}

SafeDownload::Result SafeDownload::result() const
{
    if (m_refusal)
        return {Result::Kind::refused, 0, *m_refusal};
    if (m_answered)
        return {Result::Kind::response, *m_answered, {}};
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isWholeResponse(m_reply->error(), status.toInt()))
        return {Result::Kind::response, status.toInt(), {}};
    // Every abort of ours is told above; a cancelled transfer is Qt's end of
    // a silence past the time-out, which Qt words only as "Operation canceled".
    if (m_reply->error() == QNetworkReply::OperationCanceledError)
        return {Result::Kind::transportFailure, 0,
                fmt::format("nothing came from {} for {} s", displayAddress(m_url), seconds(m_limits.timeout))};
    // Qt writes the address whole into some of its messages.
    return {Result::Kind::transportFailure, 0, withAddressShown(m_reply->errorString().toStdString(), m_url)};
}

void SafeDownload::report(const Result& result)
{
    m_deadline->stop();
    if (!m_done)
        return;
    const Done done = std::exchange(m_done, nullptr);
    m_sink = nullptr;
    done(result);
}

} // namespace qv
