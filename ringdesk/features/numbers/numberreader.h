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

    // Never refuses: a number that cannot be read keeps its digits with readable = false.
    CanonicalNumber read(const QString& text) const;
    const NumberRules& rules() const { return m_rules; }

private:
    NumberRules m_rules;
};

}  // namespace numbers
