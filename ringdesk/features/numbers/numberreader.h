// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Reads a telephone number as people write it and exchanges deliver it, and gives one canonical form
// so that two spellings of the same line compare equal. Widget-free.
namespace numbers {

// The desk's dialling context: what a bare local number belongs to and which prefixes the office's
// exchange and long-distance carriers put in front of a number.
struct NumberRules {
    QString region = QStringLiteral("CN");  // ISO 3166 region of the desk
    QString areaCode;                       // home area code with its trunk 0, e.g. "021"; empty: none
    QStringList outsideLinePrefixes;        // e.g. "9": the PBX's line out
    QStringList ipPrefixes = {QStringLiteral("17951"), QStringLiteral("12593"), QStringLiteral("17911"),
                              QStringLiteral("17909"), QStringLiteral("96688")};
};

struct CanonicalNumber {
    QString number;     // E.164 ("+862166668888") when readable, else the digits as written
    QString extension;  // digits after "转", "ext", "x" or a trailing "-205"; empty when none
    bool readable = false;
};

class NumberReader {
public:
    explicit NumberReader(NumberRules rules = {});

    // Never refuses: a number that cannot be read keeps its digits with readable = false. Safe to
    // call from several threads at once.
    CanonicalNumber read(const QString& text) const;
    // The beginning of numbers ("0755", "400", "+8621", "0086 21") in the form canonical numbers
    // start with ("+86755", "+86400", "+8621"); empty without digits.
    QString canonicalPrefix(const QString& text) const;
    // The same answer without the shortcuts: every spelling is parsed.
    CanonicalNumber readFully(const QString& text) const;
    const NumberRules& rules() const { return m_rules; }

private:
    enum class Direct { Valid, Invalid, Unknown };
    // Digits as a national number of the desk's country without the parser; Unknown: only the
    // parser can tell.
    Direct readDirectly(const QString& digits, QString* e164) const;
    // The E.164 form of one spelling tried, empty when it is no valid number; home: of the desk's
    // country.
    QString e164Of(const QString& spelling, bool quick, bool* home) const;
    // The answer for plain digits that are a valid number of the desk's country as they stand.
    bool readPlainDigits(const QString& text, CanonicalNumber* out) const;
    CanonicalNumber readSpellings(const QString& text, bool quick) const;

    NumberRules m_rules;
    bool m_shortcut = false;  // the region whose parsing the shortcut is known to match
    int m_homeCountryCode = 0;
};

}  // namespace numbers
