// FIXME: interim stand-in until the common translation module lands (no language files).
#include "common/tranlang.h"

#include <QMessageBox>

namespace {
MessagePresenter s_presenter;
}

void TranInit(const QStringList&) {}

// Every key yields its default text.
QString TranText(const QString&, const QString& def)
{
    return def;
}

QString TranFormat(const QString& key, const QString& format, const QStringList& args)
{
    QString text = TranText(key, format);
    // Each argument fills the first %s left, in order; extra arguments are ignored and extra %s
    // stay in the text.
    for (const QString& a : args) {
        const auto at = text.indexOf(QLatin1String("%s"));
        if (at >= 0) {
            text.replace(at, 2, a);
        }
    }
    return text;
}

int TranMsgBoxFmt(const QString& key, const QString& format, const QStringList& args, int flags)
{
    const QString text = TranFormat(key, format, args);
    if (s_presenter) {
        return s_presenter(QStringLiteral("orvane"), text, flags);
    }
    // Without a presenter, an information box is shown whatever the flags, and IDOK is returned.
    QMessageBox::information(nullptr, QStringLiteral("orvane"), text);
    return IDOK;
}

void TranslateComponent(QWidget*, const QString&) {}

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    // Returns the previous presenter so the caller can put it back.
    return std::exchange(s_presenter, std::move(presenter));
}
