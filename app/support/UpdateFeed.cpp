#include "app/support/UpdateFeed.h"

#include "core/model/JsonFields.h"

namespace qv {

namespace {

QUrl addressAt(const json::Json& feed, std::string_view key)
{
    const auto text = json::stringAt(feed, key);
    if (!text)
        throw UpdateFeedError("The update feed has no \"" + std::string(key) + "\" address.");
    const QUrl address(QString::fromStdString(*text), QUrl::StrictMode);
    if (!isBrowserAddress(address))
        throw UpdateFeedError("The update feed's \"" + std::string(key) + "\" address is not an https address.");
    return address;
}

} // namespace

bool isBrowserAddress(const QUrl& address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty() &&
           address.userInfo().isEmpty();
}

UpdateFeed parseUpdateFeed(std::string_view bytes)
{
    const std::optional<json::Json> feed = json::parse(bytes);
    if (!feed || !feed->is_object())
        throw UpdateFeedError("The update feed is not a JSON object.");
    const auto versionText = json::stringAt(*feed, "version");
    if (!versionText)
        throw UpdateFeedError("The update feed names no version.");
    const std::optional<Version> version = Version::parse(*versionText);
    if (!version)
        throw UpdateFeedError("The update feed's version \"" + versionText->substr(0, 40) + "\" is not a release number.");
    std::optional<QUrl> notes;
    if (json::member(*feed, "notes"))
        notes = addressAt(*feed, "notes");
    return UpdateFeed{*version, notes, addressAt(*feed, "download")};
}

} // namespace qv
