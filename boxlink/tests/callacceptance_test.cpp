// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/callacceptance.h"

#include <gtest/gtest.h>

using namespace boxlink;

namespace {

// Short names keep each table row on one line.
constexpr auto Ignore = Acceptance::Ignore;
constexpr auto Call = Acceptance::Call;
constexpr auto Type = Acceptance::TypeDigits;

// The service's rules are the defaults; the client trusts checksummed records and wants digits alone.
constexpr AcceptanceRules kService{};
// The typing rule set differs from the defaults only in sendDtmfByKeyboard.
constexpr AcceptanceRules kServiceTyping{.sendDtmfByKeyboard = true};
constexpr AcceptanceRules kClient{.trustChecksummed = true, .dotsInDamagedNumber = false};
constexpr AcceptanceRules kClientTyping{.trustChecksummed = true, .dotsInDamagedNumber = false,
                                        .sendDtmfByKeyboard = true};

// Each row gives the number, whether its sum was good, whether it is DTMF, and the expected result
// for the service (with and without typing), the client, and the client with typing. "110" with a
// good sum is ignored by the service but called by the client, which trusts checksummed records.
// "8888.6666" with a bad sum is called by the service but ignored by the client, whose
// dotsInDamagedNumber is false. "12#*" is only typed for the client with typing on.
TEST(CallAcceptance, BothPrograms)
{
    struct Case {
        const char* number;
        bool checksumOk;
        bool dtmf;
        Acceptance service;
        Acceptance client;
        Acceptance clientTyping; // client with SendDTMFByKeyboard on
    } const cases[] = {
        {"110", true, false, Ignore, Call, Call},
        {"88886666", true, false, Call, Call, Call},
        {"88886666", false, false, Call, Call, Call},
        {"8888-6666", false, false, Ignore, Ignore, Ignore},
        {"8888.6666", false, false, Call, Ignore, Ignore},
        {"8888-6666", true, false, Call, Call, Call},
        {"", true, false, Ignore, Ignore, Ignore},
        {"", true, true, Ignore, Ignore, Ignore},
        {"1", true, false, Ignore, Call, Call},
        {"123", false, false, Ignore, Ignore, Ignore},
        {"1234", false, false, Call, Call, Call},
        {"...5", false, false, Call, Ignore, Ignore},
        {"12#*", true, true, Call, Call, Type},
        {"12", true, true, Ignore, Call, Type},
        {"12345", false, true, Call, Call, Call}, // damaged digits are never typed
        {"1234#", false, true, Ignore, Ignore, Ignore},
    };
    for (const auto& c : cases) {
        BoxRecord rec;
        // DTMF records take type 0x80 and the rest 0x04, the same two record types that
        // boxframes_test decodes.
        rec.messageType = c.dtmf ? 0x80 : 0x04;
        rec.number = c.number;
        rec.checksumOk = c.checksumOk;
        rec.isDtmf = c.dtmf;
        const std::string what = std::string("'") + c.number + "' sum " + (c.checksumOk ? "good" : "bad") +
                                 (c.dtmf ? " dtmf" : "");
        // The service column is checked against both service rule sets, so none of these rows
        // depends on its typing setting.
        EXPECT_EQ(acceptRecord(rec, kService), c.service) << "service " << what;
        EXPECT_EQ(acceptRecord(rec, kServiceTyping), c.service) << "service, typing on " << what;
        EXPECT_EQ(acceptRecord(rec, kClient), c.client) << "client " << what;
        EXPECT_EQ(acceptRecord(rec, kClientTyping), c.clientTyping)
            << "client, typing on " << what;
    }
}

// A dot alone passes the digits-and-dots test, but an empty string fails both tests, and a dot
// fails the digits-only test.
TEST(CallAcceptance, DigitsAndDotsTest)
{
    EXPECT_TRUE(isDigitsAndDots("0123456789."));
    EXPECT_TRUE(isDigitsAndDots("."));
    EXPECT_FALSE(isDigitsAndDots(""));
    EXPECT_FALSE(isDigitsAndDots("12 3"));
    EXPECT_FALSE(isDigitsAndDots("12a"));
    EXPECT_TRUE(isDigits("0123456789"));
    EXPECT_FALSE(isDigits("1.2"));
    EXPECT_FALSE(isDigits(""));
}

} // namespace
