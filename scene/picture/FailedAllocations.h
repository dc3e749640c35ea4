#pragma once

namespace qv {

// Whether any allocation of this program has failed: under the picture
// helper's cap, that is a decoder asking for more memory than a picture may
// take. The decoders seldom say why they gave up; this does.
[[nodiscard]] bool anAllocationFailed();

} // namespace qv
