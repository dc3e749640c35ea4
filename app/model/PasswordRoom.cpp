#include "app/model/PasswordRoom.h"

namespace qv {

std::string_view rawValue(PasswordRoom room)
{
    switch (room) {
    case PasswordRoom::automatic:
        return "automatic";
    case PasswordRoom::always:
        return "always";
    case PasswordRoom::never:
        return "never";
    }
    return "automatic";
}

std::optional<PasswordRoom> passwordRoomFromRaw(std::string_view raw)
{
    for (PasswordRoom room : {PasswordRoom::automatic, PasswordRoom::always, PasswordRoom::never}) {
        if (rawValue(room) == raw)
            return room;
    }
    return std::nullopt;
}

bool raisesForPassword(PasswordRoom room, bool biometricsUsable)
{
    switch (room) {
    case PasswordRoom::automatic:
        return !biometricsUsable;
    case PasswordRoom::always:
        return true;
    case PasswordRoom::never:
        return false;
    }
    return !biometricsUsable;
}

} // namespace qv
