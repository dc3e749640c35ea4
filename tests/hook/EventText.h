#pragma once

#include <string>

namespace qv::test {

// A hook event's JSON: {"hook_event_name": name, "session_id": id, <extra members>}.
inline std::string hookEvent(const std::string& name, const std::string& id, const std::string& extra = "")
{
    return R"({"hook_event_name":")" + name + R"(","session_id":")" + id + "\"" + (extra.empty() ? "" : ",") + extra + "}";
}

} // namespace qv::test
