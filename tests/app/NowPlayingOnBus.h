#pragma once

#include "app/linux/NowPlaying.h"
#include "tests/app/QtBus.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace qv::test {

inline const QString mprisService = NowPlaying::serviceName;
inline const QString mprisPath = NowPlaying::objectPath;
inline const QString mprisRoot = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString mprisPlayer = NowPlaying::playerInterface;
inline constexpr double nowPlayingStart = 1'700'000'000.0;

// Every property of one of the player's interfaces, read as a desktop would.
[[nodiscard]] QVariantMap readAll(const QDBusConnection& client, const QString& interface);
// Calls one of the player's methods as a desktop would.
[[nodiscard]] QDBusMessage callPlayer(const QDBusConnection& client, const QString& method);
[[nodiscard]] QVariantMap metadataOf(const QVariantMap& player);
[[nodiscard]] QString trackIdOf(const QVariantMap& player);

// A session of Claude's in the project "app", its turn begun 30 s before the
// start and last updated 5 s before it.
[[nodiscard]] AgentSession nowPlayingSession(const std::string& id, AgentStatus status);

// The player on a private session bus, and a desktop's connection to read it.
class NowPlayingOnBus : public testing::Test {
protected:
    void SetUp() override;

    [[nodiscard]] bool nameOwned() const;
    [[nodiscard]] QVariantMap playerProperties() const { return readAll(*client, mprisPlayer); }

    std::unique_ptr<QtBus> bus;
    ManualClock clock{nowPlayingStart};
    TempDir home;
    TempDir data;
    // Agent pictures only from the test's own data folder.
    ScopedEnv dataHome{"XDG_DATA_HOME", data / "share"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", data / "none"};
    std::optional<QDBusConnection> client;
    std::optional<NowPlaying> player;
};

} // namespace qv::test
