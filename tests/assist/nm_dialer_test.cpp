// Why NetworkManager gave up an activation, as the dial-up error the messages name.
#include "assist/nm_dialer.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ReasonCase {
    const char* name;
    bool vpn;
    uint active_reason, device_reason;
    int number;
};

// Googletest finds this by the argument's type. Without it a failing case would be shown as raw
// bytes.
void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.name;
}

class NmReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(NmReasonTest, ErrorNumber) {
    const ReasonCase& c = GetParam();
    EXPECT_EQ(nm_failure_error(c.vpn, c.active_reason, c.device_reason), c.number);
}

// Active reason 3 leaves the choice to the device reason: 3 with 23 gives 676, while 3 with 25
// gives 679. The other rows pass 0 as device reason and are told apart by the active one. Reason 2
// is no error and gives 0, and a reason without a number of its own, here 5, gives 635.
INSTANTIATE_TEST_SUITE_P(Reasons, NmReasonTest,
                         ::testing::Values(ReasonCase{"HungUpByUs", false, 2, 0, 0},
                                           ReasonCase{"ModemBusy", false, 3, 23, 676},
                                           ReasonCase{"NoDialTone", false, 3, 24, 680},
                                           ReasonCase{"NoCarrier", false, 3, 25, 679},
                                           ReasonCase{"DialTimedOut", false, 3, 26, 678},
                                           ReasonCase{"ConnectTimeout", false, 6, 0, 678},
                                           ReasonCase{"LoginFailed", false, 10, 0, 691},
                                           ReasonCase{"NoSecrets", true, 9, 0, 691},
                                           ReasonCase{"VpnServiceStopped", true, 4, 0, 800},
                                           ReasonCase{"OtherFailure", false, 5, 0, 635}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
