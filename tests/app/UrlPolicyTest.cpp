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

} // namespace
} // namespace qv
