/*
 * Runs downloads against a server on this machine and checks how each one ends: its kind, its
 * status, the text of its cause and, where a row gives one, the body. A table holds the rows; a
 * single test walks it, lets each row set up the server, fetches the address through the fixture
 * and compares the result. The fixture's server and body buffer are shared by the rows, so the
 * buffer is emptied before each download, and a path served again must take the place of what an
 * earlier row put there.
 */
#include "app/support/SafeDownload.h"
#include "tests/app/QtEvents.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using Kind = SafeDownload::Result::Kind;

// Zeros that pack into a few kilobytes: what a bomb unpacks to.
const QByteArray zeros(64 << 20, '\0');

// Limits for rows that should end for some other reason: neither 20 s limit should be reached, and
// 1 << 20 (1048576) bytes is far more than the small bodies need.
constexpr SafeDownload::Limits generous{.maxBytes = 1 << 20, .timeout = 20s, .deadline = 20s, .maxRedirects = 5};

// One download against the test's server, each row with what is served, the
// path asked for, the limits, and what comes of it. "{}" in a cause stands for
// the server's own http://127.0.0.1:port.
struct DownloadCase {
    const char* name;
    // Takes the server as an argument because redirect targets need its address, which is known
    // only once the fixture has one.
    std::function<void(LoopbackHttpServer&)> serve;
    QByteArray path;
    SafeDownload::Limits limits;
    Kind kind;
    // 0 in the rows that end without an accepted response, whether refused or failed in transfer.
    int status;
    std::string cause;
    // An empty array demands that the sink got nothing, while nullopt leaves the body unchecked,
    // as for a trickle cut short, where the number of bytes that arrive depends on timing.
    std::optional<QByteArray> body = std::nullopt; // the whole body the sink took, when it must be
};

std::vector<DownloadCase> downloadCases()
{
    // At 20 ms a byte, 2000 bytes take about 40 s, far past the 300 ms deadline. Bytes keep coming
    // well within the 20 s timeout, so only the deadline can end the download.
    const QByteArray trickled(2000, 'x');
    const SafeDownload::Limits shortDeadline{.maxBytes = 1 << 20, .timeout = 20s, .deadline = 300ms, .maxRedirects = 5};
    return {
        {"a server that trickles a byte at a time past the deadline",
         [trickled](LoopbackHttpServer& s) { s.serve("/slow", {.body = trickled, .trickle = 20ms}); }, "/slow",
         shortDeadline, Kind::refused, 0, "{}/slow took longer than 0.3 s"},
        {"the deadline counts from the start, over redirects",
         [trickled](LoopbackHttpServer& s) {
             // The cause names /slow, where the redirect led, and not /moved, which was asked for.
             s.redirect("/moved", s.url("/slow"));
             s.serve("/slow", {.body = trickled, .trickle = 20ms});
         },
         "/moved", shortDeadline, Kind::refused, 0, "{}/slow took longer than 0.3 s"},
        {"a trickle that ends within the deadline arrives whole",
         [](LoopbackHttpServer& s) { s.serve("/slow", {.body = "honest", .trickle = 1ms}); }, "/slow", generous,
         Kind::response, 200, "", "honest"},
        {"a gzip bomb is refused at its headers",
         [](LoopbackHttpServer& s) {
             // Packed, the zeros would fit the 1 MiB limit; unpacked they are 64 times over it.
             // The empty expected body shows that the refusal comes before the sink gets a piece.
             s.serve("/bomb", {.body = gzipped(zeros), .headers = {{"Content-Encoding", "gzip"}}});
         },
         "/bomb", generous, Kind::refused, 0, "{}/bomb is compressed (gzip), which is not accepted", ""},
        {"a deflate bomb too",
         [](LoopbackHttpServer& s) {
             // The capital D checks that the coding is recognised in any case; the cause gives it
             // in lower case.
             s.serve("/bomb", {.body = deflated(zeros), .headers = {{"Content-Encoding", "Deflate"}}});
         },
         "/bomb", generous, Kind::refused, 0, "{}/bomb is compressed (deflate), which is not accepted", ""},
        {"a coding name is cut to a short plain text",
         [](LoopbackHttpServer& s) {
             s.serve("/odd", {.body = "x", .headers = {{"Content-Encoding", "Br;Q=\"1\"" + QByteArray(100, 'q')}}});
         },
         "/odd", generous, Kind::refused, 0,
         "{}/odd is compressed (br?q??1?" + std::string(32, 'q') + "), which is not accepted"},
        {"the identity coding is the body as it is",
         [](LoopbackHttpServer& s) {
             s.serve("/plain", {.body = "plain", .headers = {{"Content-Encoding", "identity"}}});
         },
         "/plain", generous, Kind::response, 200, "", "plain"},
        {"a compressed error answer is still its status",
         [](LoopbackHttpServer& s) {
             s.serve("/gone", {.status = 404, .body = gzipped("gone"), .headers = {{"Content-Encoding", "gzip"}}});
         },
         "/gone", generous, Kind::response, 404, ""},
        {"a compressed redirect leads on",
         [](LoopbackHttpServer& s) {
             // The expected body is "plain" alone, so nothing of the redirect's own body may reach
             // the sink.
             s.serve("/moved", {.status = 302,
                                .body = gzipped("elsewhere"),
                                .headers = {{"Location", s.url("/plain").toEncoded()}, {"Content-Encoding", "gzip"}}});
             s.serve("/plain", {.body = "plain"});
         },
         "/moved", generous, Kind::response, 200, "", "plain"},
        {"a body cut off is a failed transfer, not a 200",
         [](LoopbackHttpServer& s) {
             // Five bytes come where 100 were announced.
             s.serve("/cut", {.body = "short", .headers = {{"Content-Length", "100"}}, .trickle = 1ms});
         },
         "/cut", generous, Kind::transportFailure, 0, "Connection closed"},
        {"a silent server is named without the address's user, query or fragment",
         [](LoopbackHttpServer& s) { s.serve("/quiet?sig=s3cr3t&x=1", {.silent = true}); },
         "/quiet?sig=s3cr3t&x=1#frag-s3cr3t",
         {.maxBytes = 1 << 20, .timeout = 300ms, .deadline = 20s, .maxRedirects = 5}, Kind::transportFailure, 0,
         "nothing came from {}/quiet for 0.3 s"},
        {"so is an oversized one",
         [](LoopbackHttpServer& s) { s.serve("/big?sig=s3cr3t", {.body = QByteArray(100, 'x')}); },
         "/big?sig=s3cr3t", {.maxBytes = 10, .timeout = 20s, .deadline = 20s, .maxRedirects = 5}, Kind::refused, 0,
         "{}/big announces 100 bytes, more than the 10 taken"},
    };
}

class SafeDownloadTest : public testing::Test {
protected:
    SafeDownloadTest()
    {
        application();
        // The tests' server is on this machine: no proxy of the environment in between.
        network.setProxy(QNetworkProxy::NoProxy);
    }

    // Runs the download to its end; the result, or nothing when it never came.
    std::optional<SafeDownload::Result> fetch(const QUrl& url, SafeDownload::Limits limits)
    {
        std::optional<SafeDownload::Result> result;
        // Returns no text for any piece, so no row's outcome is caused by the sink.
        const auto sink = [this](QByteArrayView piece) -> std::optional<std::string> {
            body.append(piece);
            return std::nullopt;
        };
        const auto download = SafeDownload::start(
            network, QNetworkRequest(url), limits, sink, [&](const SafeDownload::Result& r) { result = r; }, nullptr);
        // The wait outlasts the longest limit in the rows, so a download should end by its own
        // limits first; if it doesn't, result stays empty and the test's assertion reports it.
        runUntil([&] { return result.has_value(); }, 30000);
        return result;
    }

    QNetworkAccessManager network;
    LoopbackHttpServer server;
    // Grows with each piece the sink takes; fetch does not empty it, so the caller must.
    QByteArray body;
};

TEST_F(SafeDownloadTest, EachReplyEndsInItsKindWithItsCause)
{
    for (const DownloadCase& c : downloadCases()) {
        SCOPED_TRACE(c.name);
        body.clear();
        c.serve(server);
        // A user name and password in the address are never shown either.
        QUrl url = server.url(c.path);
        url.setUserInfo(QStringLiteral("ann:hunter2"));
        const auto result = fetch(url, c.limits);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_EQ(result->status, c.status);
        // This address carries no user name or password, so a cause that showed them would fail
        // the exact comparison. The pattern is known only at run time, hence fmt::runtime, and a
        // cause without {} simply ignores the argument.
        const std::string base = server.url("").toString().toStdString();
        EXPECT_EQ(result->cause, fmt::format(fmt::runtime(c.cause), base));
        if (c.body) {
            EXPECT_EQ(body, *c.body);
        }
        // Asking for identity tells the server not to compress, and requests made after a redirect
        // must ask for it too.
        for (const LoopbackHttpServer::Request& request : server.requests())
            EXPECT_EQ(request.headers.at("accept-encoding"), "identity") << request.path.toStdString();
    }
}

} // namespace
} // namespace qv::test
