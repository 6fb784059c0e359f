// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/callmessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace callmessage {

QString isoTime(const QDateTime& time)
{
    // A local time prints without its offset; pinning the offset makes Qt write it.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QByteArray json(const AnnouncedCall& call, const QString& line)
{
    QJsonObject o;
    o.insert(QStringLiteral("number"), call.number);
    o.insert(QStringLiteral("time"), isoTime(call.time));
    o.insert(QStringLiteral("name"), call.name);
    o.insert(QStringLiteral("line"), line);
    o.insert(QStringLiteral("keyedDigits"), call.keyedDigits);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace callmessage
