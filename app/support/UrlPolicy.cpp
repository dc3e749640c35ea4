#include "app/support/UrlPolicy.h"

#include "app/support/DisplayAddress.h"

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

} // namespace

std::optional<std::string> refusal(const QUrl& url)
{
    // Qt's word on an address that does not parse quotes it whole, and one
    // without a host may be any text of the settings: neither is repeated.
    if (!url.isValid())
        return "not a valid address";
    if (url.host().isEmpty())
        return "not a network address";
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return "only https addresses are fetched: " + displayAddress(url);
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (isLoopback(url.host()))
        return std::nullopt;
    return "plain http is taken from this machine only: " + displayAddress(url);
}

std::optional<std::string> redirectRefusal(const QUrl& from, const QUrl& to)
{
    if (from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() != QLatin1String("https"))
        return "a redirect from https to " + displayAddress(to);
    return refusal(to);
}

} // namespace qv::UrlPolicy
