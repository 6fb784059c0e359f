// SPDX-License-Identifier: GPL-3.0-or-later
// The client's keyboard sending: what is typed for keyed digits and caller numbers, the message for
// a character without a key, and the notice where keys cannot be sent.
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/app/deskkeysending.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/encodestr.h"

#include <gtest/gtest.h>

namespace {

// Takes the place of the platform key sender. ASCII characters go into typed; any character above
// 0x7F goes to invalidKey and is skipped. It keeps the last wait flag and reports success for any
// non-empty text.
class FakeKeySender : public platform::KeySender {
public:
    bool available() const override { return m_available; }
    // The test for a missing display expects this exact string as its one notice.
    std::string unavailableReason() const override { return "no X11 display here"; }
    bool SendKeyString(const std::u32string& text, bool wait) override
    {
        for (const char32_t c : text) {
            // A non-ASCII frame character such as 密 takes this branch. It must give one message
            // while the digits after it are still typed.
            if (c > 0x7F) {
                invalidKey(c);
                continue;
            }
            typed += QString(QChar(char16_t(c)));
        }
        waited = wait;
        // pump runs only when something has set it.
        if (pump)
            pump();
        return !text.empty();
    }
    // Public so that sending() can switch it before the sender is handed over.
    bool m_available = true;
    QString typed;
    bool waited = false;
};

class DeskKeySendingTest : public DeskDataTest {
protected:
    // The system's language, as the key messages are checked untranslated; the embedded file will do.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDatabase(SqlEngine::Sqlite));
        answerMessages();
        m_dm = std::make_unique<TdmTele>();
    }
    // Messages are kept as "title|text", so a test compares the caption and the text in one
    // string.
    void recordMessage(const QString& title, const QString& text, int) override
    {
        m_messages << title + u'|' + text;
    }
    int defaultAnswer(int) const override { return IDOK; }

    // Builds the object under test around a new fake sender. fake gets the raw pointer before the
    // unique_ptr is moved away, so the test can still read what was typed. Each notice line is
    // appended to m_notices.
    std::unique_ptr<DeskKeySending> sending(FakeKeySender*& fake, bool available = true)
    {
        auto sender = std::make_unique<FakeKeySender>();
        sender->m_available = available;
        fake = sender.get();
        return std::make_unique<DeskKeySending>(
            *m_dm, [this](const QString& line) { m_notices << line; }, std::move(sender));
    }

    QStringList m_notices;
};

TEST_F(DeskKeySendingTest, KeyedDigitsAreTypedWithTheirFrame)
{
    m_dm->SendDTMFByKeyboard = true;
    // The stored backslash and n become a line break, which the sender types as a carriage return.
    // Prefix, digits and suffix give "\r0815#".
    m_dm->SendPassword_Pre = TdmTele::ExpandLineBreaks("\\n");  // stored as backslash and n
    m_dm->SendPassword_Suf = "#";
    FakeKeySender* fake = nullptr;
    auto keys = sending(fake);
    auto policy = keys->makePolicy({});
    policy->typeDigits("0815");
    EXPECT_EQ(fake->typed, "\r0815#");
    EXPECT_TRUE(fake->waited);
    // Only the keyed-digit choice is on, so the caller's number gives no text.
    EXPECT_TRUE(keys->callerNumberText("13800138000").isEmpty());  // the caller's number is not typed
    EXPECT_TRUE(m_notices.isEmpty());
}

TEST_F(DeskKeySendingTest, EncodedDigitsDecodeOnTheSameDay)
{
    m_dm->SendDTMFByKeyboard = true;
    m_dm->SendDTMF_Encode = true;
    FakeKeySender* fake = nullptr;
    auto keys = sending(fake);
    keys->makePolicy({})->typeDigits("004711");
    // The clock is read after the digits were typed. If midnight falls in between, the code was
    // made for the day before, so both days are tried.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::int64_t today = encodestr::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::string code = fake->typed.toStdString();
    EXPECT_TRUE(DecodeDtmf(code, today) == "4711" || DecodeDtmf(code, today - 1) == "4711") << code;
}

TEST_F(DeskKeySendingTest, CallerNumbersAreTypedWhenChosen)
{
    m_dm->SendTeleNoByKeyboard = true;
    m_dm->SendTeleNo_Pre = "Tel:";
    m_dm->SendTeleNo_Suf = "\r";
    FakeKeySender* fake = nullptr;
    auto keys = sending(fake);
    // The number goes between the configured prefix and suffix unchanged.
    EXPECT_EQ(keys->callerNumberText("05511234"), "Tel:05511234\r");
    // An empty number gives no text at all, not the bare frame "Tel:\r".
    EXPECT_TRUE(keys->callerNumberText("").isEmpty());
    // Keyed digits stay calls: the policy has no digit sender.
    keys->makePolicy({})->typeDigits("123");
    EXPECT_TRUE(fake->typed.isEmpty());
}

TEST_F(DeskKeySendingTest, ACharacterWithoutAKeyIsReportedAndSkipped)
{
    m_dm->SendDTMFByKeyboard = true;
    m_dm->SendPassword_Pre = "密";
    FakeKeySender* fake = nullptr;
    auto keys = sending(fake);
    keys->makePolicy({})->typeDigits("42");
    // Only the two digits are typed; the prefix character without a key is dropped.
    EXPECT_EQ(fake->typed, "42");
    EXPECT_EQ(m_messages, QStringList{"SendKeys|Invalid KeyName"});
}

TEST_F(DeskKeySendingTest, WithoutAnX11DisplayTheLogMemoSaysSo)
{
    m_dm->SendDTMFByKeyboard = true;
    FakeKeySender* fake = nullptr;
    // The notice is given when DeskKeySending is built, before anything is typed.
    auto keys = sending(fake, false);
    EXPECT_EQ(m_notices, QStringList{"no X11 display here"});
    keys->makePolicy({})->typeDigits("42");
    EXPECT_TRUE(fake->typed.isEmpty());
    // The refused typing adds a second notice to the first.
    EXPECT_EQ(m_notices.size(), 2);
}

TEST_F(DeskKeySendingTest, NothingIsSetUpWhenBothAreOff)
{
    FakeKeySender* fake = nullptr;
    // The sender is unavailable here as well, yet with neither choice on no notice is given.
    auto keys = sending(fake, false);
    EXPECT_TRUE(m_notices.isEmpty());
    keys->makePolicy({})->typeDigits("42");
    EXPECT_TRUE(fake->typed.isEmpty());
}

}  // namespace
