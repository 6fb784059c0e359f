// SPDX-License-Identifier: GPL-3.0-or-later
// "正在处理" between desks on one database: claims reach the others with the operator's name and
// end with a release, with a new claim, or with the claiming desk's connection.
#include "deskdatatest.h"
#include "ringdesk/features/livedesks/callclaims.h"
#include "ringdesk/features/livedesks/changefeed.h"
#include "testing/waitfor.h"

#include <QSignalSpy>

namespace {

using livedesks::ClaimMessage;

TEST(ClaimMessages, RoundTripAndRefuseWhatNoDeskSends)
{
    using K = ClaimMessage::Kind;
    const struct {
        const char* text;
        K kind;
        int call;
        qint64 pid;
        const char* name;
    } good[] = {
        {"claim 42 1234 王芳", K::Claim, 42, 1234, "王芳"},
        {"claim 7 99 Anna Maria Li", K::Claim, 7, 99, "Anna Maria Li"},
        {"release 42 1234", K::Release, 42, 1234, ""},
        {"hello 0 555", K::Hello, 0, 555, ""},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const auto m = livedesks::parseClaimMessage(QString::fromUtf8(c.text));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->callId, c.call);
        EXPECT_EQ(m->pid, c.pid);
        EXPECT_EQ(m->name, QString::fromUtf8(c.name));
        EXPECT_EQ(livedesks::claimMessageText(*m), QString::fromUtf8(c.text));
    }
    for (const char* bad : {"", "claim 42 1234", "release 42", "release 42 1234 x", "hello 0", "claim x 1 a",
                            "claim 0 1 a", "release 5 0", "grab 1 2 a", "Logs 1 u 5"})
        EXPECT_FALSE(livedesks::parseClaimMessage(QString::fromLatin1(bad))) << bad;
    // A long name is cut, so the message stays well inside the server's payload limit.
    const QString text = livedesks::claimMessageText({K::Claim, 1, 2, QString(500, u'名')});
    EXPECT_EQ(livedesks::parseClaimMessage(text)->name.size(), 64);
}

// Desks A (the fixture's data module), B and C, each with its feed and claims.
class CallClaimsTest : public DeskDataTest {
protected:
    struct Desk {
        std::unique_ptr<TdmTele> dm;
        std::unique_ptr<ChangeFeed> feed;
        std::unique_ptr<CallClaims> claims;
    };
    void SetUp() override
    {
        DeskDataTest::SetUp();
        m_a = attach(nullptr, QStringLiteral("甲"));
        m_b = attach(std::make_unique<TdmTele>(), QStringLiteral("乙"));
    }
    void TearDown() override
    {
        for (Desk* d : {&m_c, &m_b, &m_a}) {
            d->claims.reset();
            d->feed.reset();
            d->dm.reset();
        }
        DeskDataTest::TearDown();
    }
    Desk attach(std::unique_ptr<TdmTele> dm, const QString& name)
    {
        Desk d;
        d.dm = std::move(dm);
        TdmTele& module = d.dm ? *d.dm : *m_dm;
        d.feed = std::make_unique<ChangeFeed>(module);
        QString error;
        EXPECT_TRUE(d.feed->start(&error)) << error.toStdString();
        d.claims = std::make_unique<CallClaims>(module, *d.feed, name);
        d.claims->setCheckInterval(200);
        d.claims->greet();
        return d;
    }
    static QHash<int, QStringList> named(int call, const char* names)
    {
        return {{call, QString::fromUtf8(names).split(u',')}};
    }

    Desk m_a, m_b, m_c;
};

TEST_F(CallClaimsTest, AClaimReachesTheOthersAndEndsWithItsReleaseOrTheNextClaim)
{
    m_a.claims->claim(41);
    ASSERT_TRUE(waitFor([&] { return m_b.claims->others() == named(41, "甲"); }, 5000));
    EXPECT_TRUE(m_a.claims->others().isEmpty()) << "a desk does not list its own claim";
    // A desk that comes later hears the claims standing.
    m_c = attach(std::make_unique<TdmTele>(), QStringLiteral("丙"));
    EXPECT_TRUE(waitFor([&] { return m_c.claims->others() == named(41, "甲"); }, 5000));
    // Two desks on one call: both names.
    m_b.claims->claim(41);
    EXPECT_TRUE(waitFor(
        [&] {
            QHash<int, QStringList> seen = m_c.claims->others();
            if (seen.contains(41))
                seen[41].sort();
            return seen == named(41, "乙,甲");
        },
        5000));
    m_b.claims->release();
    m_a.claims->claim(42);  // one call at a time: 41 is let go
    EXPECT_TRUE(waitFor([&] { return m_c.claims->others() == named(42, "甲"); }, 5000));
    m_a.claims->release();
    EXPECT_TRUE(
        waitFor([&] { return m_b.claims->others().isEmpty() && m_c.claims->others().isEmpty(); }, 5000));
}

TEST_F(CallClaimsTest, ADeskWhoseConnectionEndsWithoutAWordFreesItsCall)
{
    m_b.claims->claim(7);
    ASSERT_TRUE(waitFor([&] { return m_a.claims->others() == named(7, "乙"); }, 5000));
    QSignalSpy changed(m_a.claims.get(), &CallClaims::othersChanged);
    // As a killed desk: the server ends its session; no release is ever sent.
    exec("SELECT pg_terminate_backend(?)", {m_b.feed->ownPid()});
    EXPECT_TRUE(waitFor([&] { return m_a.claims->others().isEmpty(); }, 5000));
    EXPECT_EQ(changed.size(), 1);
}

}  // namespace
