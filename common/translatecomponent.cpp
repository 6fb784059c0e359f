// SPDX-License-Identifier: GPL-3.0-or-later
// Translating a window from its section of a language file, and completing that section in
// editing mode.
#include "common/inistore.h"
#include "common/trancontrols.h"
#include "common/tranlang.h"
#include "common/transtate.h"

#include <QFileInfo>
#include <QLabel>
#include <QWidget>

namespace {

using tran::Controls;
using tran::Kind;

// Compared in exact case with the part of a key after the dot; none of them is a prefix of
// another, so their order does not matter.
const QStringList kListPrefixes = {QStringLiteral("Items"), QStringLiteral("Lines"), QStringLiteral("Hints"),
                                   QStringLiteral("TitleCaptions"), QStringLiteral("Columns")};

// One key=text pair of a window's section, as read from the file or as offered to a translator.
struct Line {
    QString key;
    QString text;
};

void warnBadIndex(const QString& file, const QString& section, const QString& key, const QString& text)
{
    qWarning("language file %s, section [%s]: the list index of \"%s=%s\" is not a number; line skipped",
             qPrintable(file), qPrintable(section), qPrintable(key), qPrintable(text));
}

// Keys take three forms: "Caption" or "Hint" for the window itself, a bare name meaning
// "Name.Caption", and "Name.Property". A line whose name matches no component is dropped without a
// warning.
void applyLine(QWidget* window, const Controls& controls, const Line& line, const QString& file)
{
    if (line.key.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        window->setWindowTitle(line.text);
        return;
    }
    if (line.key.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        window->setToolTip(line.text);
        return;
    }
    // Only the first dot splits the key, so "a.b.c" gives the name "a" and the property "b.c".
    const int dot = line.key.indexOf(u'.');
    const QString name = dot < 0 ? line.key : line.key.left(dot);
    const QString property = dot < 0 ? QStringLiteral("Caption") : line.key.mid(dot + 1);
    QObject* component = controls.find(name);
    if (!component)
        return;

    for (const QString& prefix : kListPrefixes) {
        if (!property.startsWith(prefix))  // list prefixes are matched in their exact case
            continue;
        QStringList entries;
        // When a list prefix matches but the component has no such list, the line is dropped and
        // is not tried as a property.
        if (!controls.list(component, prefix, entries))
            return;  // not a list of this kind
        int index = 0;
        bool ok;
        // Column keys read the whole rest as the number ("Columns2" gives 2); other lists use
        // listIndex. Either failure logs a warning and skips the line.
        if (prefix == QLatin1String("Columns"))
            index = property.mid(prefix.size()).toInt(&ok);
        else
            ok = tran::listIndex(property, index);
        if (!ok) {
            warnBadIndex(file, window->objectName(), line.key, line.text);
            return;
        }
        controls.setListEntry(component, prefix, index, line.text);
        return;
    }

    // For a labelled edit the caption goes to its buddy label, matching the caption that textsOf
    // reads from that label.
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        if (QObject* label = controls.labelOf(component))
            Controls::setCaption(label, line.text);
        else
            Controls::setCaption(component, line.text);
    } else if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        Controls::setHint(component, line.text);
    } else {
        // Any other property is a string property found by name without regard to case, such as
        // "edName.placeholderText"; when none fits, the line has no effect.
        Controls::setStringProperty(component, property, line.text);
    }
}

// The texts of a window that a translator is offered, in creation order.
QList<Line> textsOf(QWidget* window, const Controls& controls)
{
    QList<Line> texts;
    texts.append({QStringLiteral("Caption"), window->windowTitle()});
    texts.append({QStringLiteral("Hint"), window->toolTip()});
    auto addList = [&](QObject* o, const QString& prefix) {
        QStringList entries;
        controls.list(o, prefix, entries);
        for (int i = 0; i < entries.size(); ++i)
            texts.append({o->objectName() + u'.' + prefix + QString::number(i), entries[i]});
    };
    auto addCaptionAndHint = [&](QObject* o) {
        QString caption;
        if (Controls::caption(o, caption))
            texts.append({o->objectName() + QStringLiteral(".Caption"), caption});
        texts.append({o->objectName() + QStringLiteral(".Hint"), Controls::hint(o)});
    };
    for (QObject* o : controls.components()) {
        if (controls.isCoveredByOwner(o))
            continue;
        QString caption;
        switch (controls.kindOf(o)) {
        case Kind::Grid:
            addList(o, QStringLiteral("Columns"));
            break;
        case Kind::Combo:
            addList(o, QStringLiteral("Items"));
            break;
        case Kind::RadioGroup:
            if (Controls::caption(o, caption))
                texts.append({o->objectName() + QStringLiteral(".Caption"), caption});
            addList(o, QStringLiteral("Items"));
            break;
        case Kind::Navigator:
            addList(o, QStringLiteral("Hints"));
            break;
        case Kind::Memo:
            addList(o, QStringLiteral("Lines"));
            break;
        case Kind::ValueList:
            addList(o, QStringLiteral("TitleCaptions"));
            break;
        case Kind::LabelledEdit: {
            Controls::caption(controls.labelOf(o), caption);
            texts.append({o->objectName() + QStringLiteral(".Caption"), caption});
            QString text;
            if (Controls::stringProperty(o, QStringLiteral("text"), text))
                texts.append({o->objectName() + QStringLiteral(".Text"), text});
            break;
        }
        case Kind::Action:
            addCaptionAndHint(o);
            break;
        case Kind::Other:
            // Only widgets without a default action get a caption and hint here; other non-widget
            // components of kind Other are not offered.
            if (!Controls::hasDefaultAction(o) && o->isWidgetType())
                addCaptionAndHint(o);
            break;
        }
    }
    return texts;
}

// The section is the window's object name. The callback reports whether it added anything, so a
// file with nothing missing is left as it was.
void addMissingKeys(QWidget* window, const Controls& controls, const QString& path)
{
    const std::string section = window->objectName().toStdString();
    const QList<Line> texts = textsOf(window, controls);
    common::editIniFile(path.toStdString(), [&](IniDocument& doc) {
        bool changed = false;
        for (const Line& t : texts) {
            const std::string key = t.key.toStdString();
            if (t.text.isEmpty() || doc.value(section, key))
                continue;  // a translation already there is never overwritten
            // "Name=" says the same as "Name.Caption=".
            if (t.key.endsWith(QLatin1String(".Caption")) &&
                doc.value(section, key.substr(0, key.size() - 8)))
                continue;
            doc.setValue(section, key, t.text.toStdString());
            changed = true;
        }
        return changed;
    });
}

}  // namespace

void TranslateComponent(QWidget* window, const QString& baseName)
{
    // Without an object name there is no section to read, and without an extension there is no
    // file.
    if (!window || window->objectName().isEmpty() || TranExtension().isEmpty())
        return;
    const QString path = tran::languageFilePath(baseName);
    Controls controls(window);
    // Editing first completes the file and only then applies it, so on a first run the texts just
    // written are read back and applied unchanged.
    if (TranEditingMode()) {
        tran::ensureSkeleton(path);
        addMissingKeys(window, controls, path);
    }
    // Outside editing mode a missing file leaves the window in its built-in texts.
    if (!QFileInfo::exists(path))
        return;
    const IniDocument doc = common::loadIniDocument(path.toStdString());
    for (const auto& [key, text] : doc.entries(window->objectName().toStdString()))
        applyLine(window, controls, {QString::fromStdString(key), QString::fromStdString(text)}, path);
}
