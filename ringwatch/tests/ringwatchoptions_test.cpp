// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ringwatchoptions.h"

#include <gtest/gtest.h>

namespace {

// Tests `parseRingwatchOptions`, which turns an argument list into flags, an app folder and an
// error text, together with the help text. `-test` counts only as the very first argument, in any
// letter case. `--appdir` takes its value either as the next argument or after "=". Single-dash
// arguments it does not know are left alone. An unknown long option, a missing or empty folder,
// and `--state-dialog` combined with `--headless` each give a non-empty error. The help text must
// name every option.
RingwatchOptions parse(const QStringList& args)
{
    return parseRingwatchOptions(args);
}

TEST(RingwatchOptions, TestSwitchCountsOnlyAsFirstArgumentInAnyCase)
{
    EXPECT_TRUE(parse({QStringLiteral("-test")}).test);
    EXPECT_TRUE(parse({QStringLiteral("-TEST"), QStringLiteral("--headless")}).test);
    // In second place `-test` is neither counted nor reported as an error.
    EXPECT_FALSE(parse({QStringLiteral("--headless"), QStringLiteral("-test")}).test);
    EXPECT_FALSE(parse({}).test);
}

TEST(RingwatchOptions, KnownOptions)
{
    const RingwatchOptions o =
        parse({QStringLiteral("--state-dialog"), QStringLiteral("--appdir"), QStringLiteral("/x")});
    EXPECT_TRUE(o.stateDialog);
    EXPECT_EQ(o.appDir, QStringLiteral("/x"));
    EXPECT_TRUE(o.error.isEmpty());
    EXPECT_EQ(parse({QStringLiteral("--appdir=/y")}).appDir, QStringLiteral("/y"));
    EXPECT_TRUE(parse({QStringLiteral("--headless")}).headless);
    EXPECT_TRUE(parse({QStringLiteral("-h")}).help);
    EXPECT_TRUE(parse({QStringLiteral("--help")}).help);
}

TEST(RingwatchOptions, OthersArgumentsAreLeftAlone)
{
    // An unknown single-dash argument and its value pass without error, unlike an unknown
    // double-dash option.
    const RingwatchOptions o = parse({QStringLiteral("-tran"), QStringLiteral("whatever")});
    EXPECT_TRUE(o.error.isEmpty());
    EXPECT_FALSE(o.test);
}

TEST(RingwatchOptions, MistakesAreErrors)
{
    EXPECT_FALSE(parse({QStringLiteral("--frobnicate")}).error.isEmpty());
    EXPECT_FALSE(parse({QStringLiteral("--appdir")}).error.isEmpty());
    EXPECT_FALSE(parse({QStringLiteral("--appdir=")}).error.isEmpty());
    // The two modes exclude each other.
    EXPECT_FALSE(parse({QStringLiteral("--state-dialog"), QStringLiteral("--headless")}).error.isEmpty());
}

TEST(RingwatchOptions, HelpNamesEveryOption)
{
    const QString help = ringwatchHelpText();
    for (const char* option : {"--headless", "--state-dialog", "--appdir", "--help", "-test"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
}

}  // namespace
