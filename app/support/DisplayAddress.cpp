#include "app/support/DisplayAddress.h"

#include "core/model/AsciiText.h"

namespace qv {

std::string displayAddress(const QUrl& url)
{
    if (!url.isValid())
        return "an address that does not parse";
    if (url.host().isEmpty())
        return "an address without a host";
    const QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return shown.toDisplayString().toStdString();
}

std::string withAddressShown(std::string text, const QUrl& url)
{
    const std::string shown = displayAddress(url);
    for (const QString& form : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())})
        replaceAll(text, form.toStdString(), shown);
    return text;
}

} // namespace qv
