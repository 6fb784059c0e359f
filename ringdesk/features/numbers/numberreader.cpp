// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/numberreader.h"

#include <QRegularExpression>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

namespace numbers {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& util()
{
    return *PhoneNumberUtil::GetInstance();
}

// Full-width digits and signs (common in Chinese input) become their ASCII forms.
QString narrowed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

QString digitsOf(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

// A valid number of the given text read in the region, as E.164; empty when it is not valid.
QString validE164(const std::string& text, const std::string& region, bool* home)
{
    PhoneNumber parsed;
    if (util().Parse(text, region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR || !util().IsValidNumber(parsed))
        return {};
    // The country code says "at home" as well as the region would, without another metadata search.
    *home = parsed.country_code() == util().GetCountryCodeForRegion(region);
    std::string e164;
    util().Format(parsed, PhoneNumberUtil::E164, &e164);
    return QString::fromStdString(e164);
}

QString withoutPrefix(const QString& digits, const QStringList& prefixes)
{
    for (const QString& p : prefixes)
        if (!p.isEmpty() && digits.startsWith(p) && digits.size() > p.size())
            return digits.mid(p.size());
    return {};
}

// Separators that plain national digits are written with; nothing among them names an extension.
bool isPlainSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'(' || c == u')';
}

}  // namespace

NumberReader::NumberReader(NumberRules rules) : m_rules(std::move(rules))
{
    // Checked against the full reading for China's numbering plan only; other regions parse.
    m_shortcut = m_rules.region == QLatin1String("CN");
    m_homeCountryCode = util().GetCountryCodeForRegion(m_rules.region.toStdString());
}

NumberReader::Direct NumberReader::readDirectly(const QString& digits, QString* e164) const
{
    // The validity test costs half what parsing does. Digits that are a valid national number once
    // a trunk 0 is taken off are what the parser reads them as, and digits that are not are no
    // number to it either, except where it rewrites a beginning (a leading 00, 86, 11, 12 or 179);
    // the tests compare this with the parser over every three-digit beginning.
    if (!m_shortcut || digits.isEmpty() || digits.startsWith(QLatin1String("00")))
        return Direct::Unknown;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return Direct::Unknown;
    const QString national = digits.startsWith(u'0') ? digits.mid(1) : digits;
    if (national.isEmpty() || national.size() > 17 || national.startsWith(u'0') ||
        national.startsWith(QLatin1String("86")) || national.startsWith(QLatin1String("11")) ||
        national.startsWith(QLatin1String("12")) || national.startsWith(QLatin1String("179")))
        return Direct::Unknown;
    PhoneNumber number;
    number.set_country_code(m_homeCountryCode);
    number.set_national_number(national.toULongLong());
    if (!util().IsValidNumber(number))
        return Direct::Invalid;
    std::string formatted;
    util().Format(number, PhoneNumberUtil::E164, &formatted);
    *e164 = QString::fromStdString(formatted);
    return Direct::Valid;
}

QString NumberReader::e164Of(const QString& spelling, bool quick, bool* home) const
{
    if (quick) {
        QString e164;
        switch (readDirectly(spelling, &e164)) {
        case Direct::Valid:
            *home = true;
            return e164;
        case Direct::Invalid:
            return {};
        case Direct::Unknown:
            break;
        }
    }
    return validE164(spelling.toStdString(), m_rules.region.toStdString(), home);
}

bool NumberReader::readPlainDigits(const QString& text, CanonicalNumber* out) const
{
    // Most contact books hold plain national digits: no normalising, no extension words.
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (!isPlainSeparator(c))
            return false;
    }
    QString e164;
    if (readDirectly(digits, &e164) != Direct::Valid)
        return false;
    out->number = e164;
    out->extension.clear();
    out->readable = true;
    return true;
}

QString NumberReader::canonicalPrefix(const QString& text) const
{
    const QString body = narrowed(text).trimmed();
    const QString digits = digitsOf(body);
    if (digits.isEmpty())
        return {};
    const QString plus = QStringLiteral("+");
    if (body.startsWith(u'+'))
        return plus + digits;
    if (digits.startsWith(QLatin1String("00")))  // the international call prefix
        return digits.size() > 2 ? plus + digits.mid(2) : QString();
    const QString home = plus + QString::number(m_homeCountryCode);
    return home + (digits.startsWith(u'0') ? digits.mid(1) : digits);  // a trunk 0, or none
}

CanonicalNumber NumberReader::read(const QString& text) const
{
    CanonicalNumber out;
    if (m_shortcut && readPlainDigits(text, &out))
        return out;
    return readSpellings(text, m_shortcut);
}

CanonicalNumber NumberReader::readFully(const QString& text) const
{
    return readSpellings(text, false);
}

CanonicalNumber NumberReader::readSpellings(const QString& text, bool quick) const
{
    CanonicalNumber out;
    QString body = narrowed(text).trimmed();

    // "转205", "分机205", "ext 205", "x205": the extension is named.
    static const QRegularExpression named(
        QStringLiteral("\\s*(?:转|分机|ext\\.?|x)\\s*(\\d{1,6})\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = named.match(body); m.hasMatch()) {
        out.extension = m.captured(1);
        body.truncate(m.capturedStart());
    }

    const bool plus = body.startsWith(u'+');
    const QString digits = digitsOf(body);

    // Spellings of the same digits in the order they are likelier meant; the first valid number at
    // home wins, then the first valid one abroad.
    QStringList tries;
    auto add = [&](const QString& d) {
        if (d.isEmpty())
            return;
        tries << (plus ? QStringLiteral("+") + d : d);
        if (!d.startsWith(u'0') && d.size() >= 7 && d.size() <= 8 && !m_rules.areaCode.isEmpty() && !plus)
            tries << m_rules.areaCode + d;  // a local number of the home area
    };
    add(digits);
    const QString afterLine = withoutPrefix(digits, m_rules.outsideLinePrefixes);
    add(withoutPrefix(digits, m_rules.ipPrefixes));
    add(afterLine);
    add(withoutPrefix(afterLine, m_rules.ipPrefixes));
    if (!plus && !digits.startsWith(u'0'))
        tries << QStringLiteral("+") + digits;  // an exchange that drops the "+" of a call from abroad

    QString abroad;
    for (const QString& t : tries) {
        bool home = false;
        const QString e164 = e164Of(t, quick, &home);
        if (e164.isEmpty())
            continue;
        if (home) {
            out.number = e164;
            out.readable = true;
            return out;
        }
        if (abroad.isEmpty())
            abroad = e164;
    }
    if (!abroad.isEmpty()) {
        out.number = abroad;
        out.readable = true;
        return out;
    }

    // "021-66668888-205": a short last group after a complete number is an extension.
    if (out.extension.isEmpty()) {
        static const QRegularExpression trailing(QStringLiteral("^(.*\\d.*)[-－]\\s*(\\d{1,5})\\s*$"));
        if (const auto m = trailing.match(body); m.hasMatch()) {
            const CanonicalNumber head = readSpellings(m.captured(1), quick);
            if (head.readable && head.extension.isEmpty()) {
                out = head;
                out.extension = m.captured(2);
                return out;
            }
        }
    }
    out.number = digits;
    return out;
}

}  // namespace numbers
