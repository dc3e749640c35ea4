#include "app/support/DisplayAddress.h"
#include "app/support/UrlPolicy.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UrlPolicy, HttpsAnywherePlainHttpOnlyFromThisMachine)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://quorvalent.app/wallpapers/catalog.json", true},
        {"HTTPS://Example.org/a.jpg", true},
        {"http://127.0.0.1:8080/catalog.json", true},
        {"http://127.44.0.9/catalog.json", true},
        {"http://[::1]:8080/catalog.json", true},
        {"http://localhost/catalog.json", true},
        {"http://example.org/catalog.json", false},
        {"http://192.168.1.2/catalog.json", false},
        {"http://127.0.0.1.example.org/catalog.json", false},
        {"http://[::ffff:10.0.0.1]/catalog.json", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/a.jpg", false},
        {"data:image/png;base64,AAAA", false},
        {"qrc:/a.png", false},
        {"/wallpapers/catalog.json", false},
        {"https:///nohost.jpg", false},
        {"https://exa mple.org/a.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!UrlPolicy::refusal(QUrl(c.url)).has_value(), c.allowed) << c.url;
}

TEST(UrlPolicy, RedirectsNeverDropFromHttpsToHttp)
{
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"https://a.org/x", "https://b.org/y", true},
        {"https://a.org/x", "http://b.org/y", false},
        {"https://a.org/x", "http://127.0.0.1/y", false},
        {"http://127.0.0.1/x", "https://b.org/y", true},
        {"http://127.0.0.1/x", "http://127.0.0.1:81/y", true},
        {"http://127.0.0.1/x", "http://b.org/y", false},
        {"https://a.org/x", "file:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!UrlPolicy::redirectRefusal(QUrl(c.from), QUrl(c.to)).has_value(), c.allowed)
            << c.from << " -> " << c.to;
}

// An address shows scheme, host, port and path; what it carries beyond them,
// and any address that is no network address, never.
TEST(DisplayAddress, ShowsWhereNotWhatItCarries)
{
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://quorvalent.app/wallpapers/catalog.json", "https://quorvalent.app/wallpapers/catalog.json"},
        {"https://ann:hunter2@pictures.example.org:8443/c.json?sig=s3cr3t&x=1#frag",
         "https://pictures.example.org:8443/c.json"},
        {"https://ann@example.org/?key=s3cr3t", "https://example.org/"},
        {"http://[::1]:8080/feed.json#top", "http://[::1]:8080/feed.json"},
        {"https://example.org/d%C3%BCnen.jpg", "https://example.org/dünen.jpg"},
        {"ftp://ann:hunter2@127.0.0.1/a.jpg", "ftp://127.0.0.1/a.jpg"},
        {"s3cr3t-token", "an address without a host"},
        {"ann:hunter2", "an address without a host"},
        {"file:///home/ann/s3cr3t.json", "an address without a host"},
        {"javascript:alert('s3cr3t')", "an address without a host"},
        {"https://exa mple.org/?sig=s3cr3t", "an address that does not parse"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayAddress(QUrl(QString::fromUtf8(c.url), QUrl::StrictMode)), c.shown) << c.url;
}

TEST(DisplayAddress, ReplacesTheAddressInQtsOwnWords)
{
    const QUrl url("https://ann:hunter2@example.org/feed.json?key=s3cr3t#frag");
    const std::string shown = "https://example.org/feed.json";
    for (const QString& written : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())})
        EXPECT_EQ(withAddressShown("Error transferring " + written.toStdString() + " - server replied: Gone", url),
                  "Error transferring " + shown + " - server replied: Gone");
    EXPECT_EQ(withAddressShown("Host example.org not found", url), "Host example.org not found");
}

// The refusals name the address in its display form, and repeat nothing of
// a text that is no network address.
TEST(UrlPolicy, RefusalsTellWhyWithoutWhatTheAddressCarries)
{
    const struct {
        const char* url;
        const char* refusal;
    } cases[] = {
        {"https://exa mple.org/c.json?sig=s3cr3t", "not a valid address"},
        {"s3cr3t-token", "not a network address"},
        {"file:///etc/s3cr3t", "not a network address"},
        {"https:///nohost.jpg", "not a network address"},
        {"ftp://ann:hunter2@127.0.0.1/a.jpg?sig=s3cr3t", "only https addresses are fetched: ftp://127.0.0.1/a.jpg"},
        {"http://ann:hunter2@example.org/c.json?sig=s3cr3t#frag",
         "plain http is taken from this machine only: http://example.org/c.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlPolicy::refusal(QUrl(QString::fromUtf8(c.url), QUrl::StrictMode)), c.refusal) << c.url;
    EXPECT_EQ(UrlPolicy::redirectRefusal(QUrl("https://a.org/x"), QUrl("http://ann:hunter2@b.org/y?sig=s3cr3t")),
              "a redirect from https to http://b.org/y");
}

} // namespace
} // namespace qv
