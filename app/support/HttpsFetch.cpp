#include "app/support/HttpsFetch.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <fmt/format.h>

namespace qv {

namespace {

bool isLoopbackHost(const QString& host)
{
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QString sizeLimitText(int64_t maxBytes)
{
    return QString::fromStdString(fmt::format("The answer is larger than {} bytes.", maxBytes));
}

} // namespace

bool isFetchAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(address.host()));
}

HttpsFetch::HttpsFetch(QNetworkAccessManager& network, const QUrl& address, FetchLimits limits, Done done)
    : m_current(address), m_limits(limits), m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(QString::fromStdString(fmt::format("No answer within {} seconds.", m_limits.timeoutMs / 1000.0)));
    });
    if (!isFetchAddress(address)) {
        // Later, as every other outcome, so the caller never hears back
        // before it holds this object.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("The address must start with https://.")); });
        return;
    }
    start(network);
}

HttpsFetch::~HttpsFetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpsFetch::start(QNetworkAccessManager& network)
{
    QNetworkRequest request(m_current);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorvalent"));
    m_reply = network.get(request);
    connect(m_reply, &QNetworkReply::redirected, this, &HttpsFetch::onRedirected);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpsFetch::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpsFetch::onData);
    connect(m_reply, &QNetworkReply::finished, this, &HttpsFetch::onFinished);
    m_deadline.start(m_limits.timeoutMs);
}

void HttpsFetch::onRedirected(const QUrl& target)
{
    const QUrl next = m_current.resolved(target);
    const bool downgrade = m_current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
    if (downgrade || !isFetchAddress(next)) {
        fail(QStringLiteral("The server sent us on to an address that is not https."));
        return;
    }
    m_current = next;
    Q_EMIT m_reply->redirectAllowed();
}

void HttpsFetch::onHeaders()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
        fail(sizeLimitText(m_limits.maxBytes));
}

void HttpsFetch::onData()
{
    m_body += m_reply->readAll();
    if (m_body.size() > m_limits.maxBytes)
        fail(sizeLimitText(m_limits.maxBytes));
}

void HttpsFetch::onFinished()
{
    if (!m_reply)
        return;
    // The status of the last answer, which after a redirect is the next
    // server's or, when that one cannot be reached, still the redirect's.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool refused = status.isValid() && status.toInt() >= 400;
    if (refused || (m_reply->error() == QNetworkReply::NoError && status.toInt() != 200)) {
        fail(QString::fromStdString(fmt::format("The server answered {}.", status.toInt())));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    onData();
    if (!m_reply)
        return;
    FetchResult result;
    result.body = std::move(m_body);
    deliver(std::move(result));
}

void HttpsFetch::fail(const QString& why)
{
    deliver(FetchResult{std::nullopt, why});
}

void HttpsFetch::deliver(FetchResult result)
{
    if (!m_done)
        return;
    m_deadline.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The caller may destroy this object from its handler: touch nothing after.
    const Done done = std::exchange(m_done, nullptr);
    done(std::move(result));
}

} // namespace qv
