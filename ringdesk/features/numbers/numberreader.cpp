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

}  // namespace

NumberReader::NumberReader(NumberRules rules) : m_rules(std::move(rules)) {}

CanonicalNumber NumberReader::read(const QString& text) const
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
    const std::string region = m_rules.region.toStdString();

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
        const QString e164 = validE164(t.toStdString(), region, &home);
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
            const CanonicalNumber head = read(m.captured(1));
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
