#pragma once

#include "app/model/Services.h"

namespace qv {

// Fingerprint unlock is usable when fprintd on the system bus has a reader
// with at least one finger enrolled for this user.
class FprintBiometrics final : public Biometrics {
public:
    [[nodiscard]] bool usable() override;

private:
    bool m_reportedMissing = false;
};

} // namespace qv
