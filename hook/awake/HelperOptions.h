#pragma once

// The options of quorvalent-awake that the hook program writes and the
// helper reads.
namespace qv::HelperOptions {

inline constexpr char idle = 'i';
inline constexpr char display = 'd';
inline constexpr char seconds = 't';
// "-w <pid>:<start time>": runs on while that process runs.
inline constexpr char follow = 'w';
// "-s <state.json>": where the sessions of the followed agents are recorded.
inline constexpr char sessions = 's';

} // namespace qv::HelperOptions
