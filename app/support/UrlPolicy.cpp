#include "app/support/UrlPolicy.h"

#include <QHostAddress>

namespace qv::UrlPolicy {

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::string text(const QUrl& url)
{
    return url.toDisplayString().toStdString();
}

} // namespace

std::optional<std::string> refusal(const QUrl& url)
{
    if (!url.isValid())
        return "not a valid address: " + url.errorString().toStdString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return "only https addresses are fetched: " + text(url);
    if (url.host().isEmpty())
        return "not a network address: " + text(url);
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (isLoopback(url.host()))
        return std::nullopt;
    return "plain http is taken from this machine only: " + text(url);
}

std::optional<std::string> redirectRefusal(const QUrl& from, const QUrl& to)
{
    if (from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() != QLatin1String("https"))
        return "a redirect from https to " + text(to);
    return refusal(to);
}

} // namespace qv::UrlPolicy
