// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/veskmainlayout.h"

#include "common/labelcaption.h"
#include "common/qtfontcolor.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/app/frmveskmain.h"
#include "ui_frmveskmain.h"

#include <QAbstractScrollArea>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>

namespace {

// Only these four modifiers take part in a chord. Keypad and group-switch flags are masked out so
// they cannot spoil an exact comparison.
constexpr auto kChordKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Matches whole names only: Label1 to Label16 but not Label17, DBEdit1 to DBEdit15, Panel 1, 6, 7
// and 10, and the other listed names.
bool isCustomisableName(const QString& name)
{
    static const QRegularExpression names(
        QStringLiteral("^(Label([1-9]|1[0-6])|LabelCTime|Panel(1|6|7|10)|edRecorder|edOperater|Memo[1-3]|"
                       "DBEdit([1-9]|1[0-5])|"
                       "DBMemo1|DBText1|DBGrid[12])$"));
    return names.match(name).hasMatch();
}

// Labels and panels carry a caption; the data text shows a field.
bool hasCaption(const QWidget* control)
{
    const QString name = control->objectName();
    // Needs both a QLabel and a Label or Panel name, so a Panel that is not a QLabel has no
    // caption to edit.
    return qobject_cast<const QLabel*>(control) &&
           (name.startsWith(QLatin1String("Label")) || name.startsWith(QLatin1String("Panel")));
}

bool isEditBox(const QWidget* control)
{
    // Line edits and scroll areas (memos, grids) paint their background with the Base role; other
    // controls use Window.
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractScrollArea*>(control);
}

}  // namespace

VeskMainLayout::VeskMainLayout(TfrmVeskMain& window) : QObject(&window), m_window(window)
{
    // of() looks for this object name, so each window gets at most one instance through of().
    setObjectName(QStringLiteral("VeskMainLayout"));
    chooseFont = [](QFont& font, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };
    chooseColor = [](QColor& color, QWidget* parent) {
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (chosen.isValid())
            color = chosen;
        return chosen.isValid();
    };
    // Fields taken out of their panel's layout still follow the panel's width (Panel3Resize).
    m_window.ui->Panel3->installEventFilter(this);
    m_window.ui->Panel9->installEventFilter(this);
    // Filters go only on the controls that exist now; customisable controls created later are not
    // watched.
    for (QWidget* control : customisable()) {
        control->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            area->viewport()->installEventFilter(this);  // the clicks land there
    }
}

VeskMainLayout& VeskMainLayout::of(TfrmVeskMain& window)
{
    // Searches direct children by object name, so repeated calls return the instance the first
    // call made. The window owns it as its QObject parent.
    if (auto* existing =
            window.findChild<VeskMainLayout*>(QStringLiteral("VeskMainLayout"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new VeskMainLayout(window);
}

QList<QWidget*> VeskMainLayout::customisable() const
{
    QList<QWidget*> controls;
    // Walks all descendants, not just direct children, so controls nested inside panels are
    // included.
    for (QWidget* w : m_window.findChildren<QWidget*>())
        if (isCustomisableName(w->objectName()))
            controls << w;
    return controls;
}

// Reads the window's position and size and the sizes of seven named areas. ARestoreLayoutExecute
// hands this to the store's read, and applyLayout compares saved sizes against it.
WindowLayout VeskMainLayout::currentLayout() const
{
    const Ui::frmVeskMain* ui = m_window.ui;
    WindowLayout l;
    l.left = m_window.x();
    l.top = m_window.y();
    l.width = m_window.width();
    l.height = m_window.height();
    l.toolBar1Height = ui->ToolBar1->height();
    l.panel2Height = ui->Panel2->height();
    l.panel3Width = ui->Panel3->width();
    l.panel4Width = ui->Panel4->width();
    l.panel9Height = ui->Panel9->height();
    l.memo1Height = ui->Memo1->height();
    l.memo2Height = ui->Memo2->height();
    return l;
}

QColor VeskMainLayout::colorOf(const QWidget* control)
{
    // Reads the same role that setColorOf writes, so a chosen colour round-trips through the
    // store.
    return control->palette().color(isEditBox(control) ? QPalette::Base : QPalette::Window);
}

void VeskMainLayout::setColorOf(QWidget* control, const QColor& color)
{
    // An invalid colour leaves the control as it is.
    if (!color.isValid())
        return;
    QPalette p = control->palette();
    p.setColor(isEditBox(control) ? QPalette::Base : QPalette::Window, color);
    control->setPalette(p);
    // A label or frame only paints its Window colour with auto-fill on; edits paint Base
    // themselves.
    if (!isEditBox(control))
        control->setAutoFillBackground(true);
}

// Saving and restoring --------------------------------------------------------------------------------

void VeskMainLayout::ASaveLayoutExecute()
{
    // Fonts and colours were written when they were chosen.
    m_store.save(currentLayout());
}

void VeskMainLayout::ARestoreLayoutExecute(bool command)
{
    // A saved layout is applied the same way at window creation and by the command, followed by
    // the stored fonts and colours.
    if (m_store.layoutSaved()) {
        applyLayout(m_store.read(currentLayout()));
        applyFontsAndColors();
        return;
    }
    // At window creation with nothing saved, the designed look simply stays.
    if (!command)
        return;
    // Nothing saved: the user asks for the designed look, which the next start shows.
    m_store.erase();
    // The stored settings are erased whether or not the user then agrees. exitProgram is only
    // called when it has been set.
    if (TranMsgBox(QStringLiteral("ResetApplication"), QStringLiteral("需要重新启动来到管理程序"),
                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK &&
        m_window.exitProgram)
        m_window.exitProgram();
}

void VeskMainLayout::applyLayout(const WindowLayout& l)
{
    // Sizes are taken before the resize, so each saved size is compared with the size the area
    // had.
    const WindowLayout now = currentLayout();
    Ui::frmVeskMain* ui = m_window.ui;
    m_window.resize(l.width, l.height);
    m_window.move(l.left, l.top);
    // The areas are fixed in size by design; a size only changes when one was saved.
    const auto fixHeight = [](QWidget* w, int saved, int current) {
        // A saved value of 0 or less means none was kept. A saved 120 against a current 120 also
        // leaves the widget without a fixed height, and the layout keeps sizing it.
        if (saved > 0 && saved != current)
            w->setFixedHeight(saved);
    };
    const auto fixWidth = [](QWidget* w, int saved, int current) {
        if (saved > 0 && saved != current)
            w->setFixedWidth(saved);
    };
    fixHeight(ui->ToolBar1, l.toolBar1Height, now.toolBar1Height);
    fixHeight(ui->Panel2, l.panel2Height, now.panel2Height);
    fixWidth(ui->Panel3, l.panel3Width, now.panel3Width);
    fixWidth(ui->Panel4, l.panel4Width, now.panel4Width);
    fixHeight(ui->Panel9, l.panel9Height, now.panel9Height);
    fixHeight(ui->Memo1, l.memo1Height, now.memo1Height);
    fixHeight(ui->Memo2, l.memo2Height, now.memo2Height);
}

void VeskMainLayout::applyFontsAndColors()
{
    // Only named QFrame or QLineEdit descendants are considered, and Qt's internal qt_ children
    // are skipped. Labels and scroll areas qualify because both derive from QFrame.
    for (QWidget* w : m_window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            !(qobject_cast<QFrame*>(w) || qobject_cast<QLineEdit*>(w)))
            continue;
        // Fonts and colours are looked up by object name, the same key the chords write under.
        if (const std::optional<FontDesc> font = m_store.font(name))
            w->setFont(common::toQFont(*font));
        if (const std::optional<TColor> color = m_store.color(name))
            setColorOf(w, common::toQColor(*color, w->palette()));
    }
}

// Chords and nudging -----------------------------------------------------------------------------------

void VeskMainLayout::Panel3Resize(QWidget* panel)
{
    // Controls still in the layout get the same from the layout itself.
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only controls that floating() has taken out of the layout are sized here.
        if (!w->property("ringdeskFloating").toBool())
            continue;
        const bool edit = qobject_cast<QLineEdit*>(w) != nullptr;
        const bool memo = w->objectName() == QLatin1String("DBMemo1");
        // Only DBMemo1 in Panel3 stretches downward, to 8 pixels above the panel's bottom. With a
        // panel height of 400 and a memo y of 120, the height becomes 272.
        if (memo && panel == m_window.ui->Panel3)
            w->resize(w->width(), qMax(0, panel->height() - w->y() - 8));
        // Edits and DBMemo1 stretch to 10 pixels short of the right edge. A panel narrower than
        // the control's x gives width 0 rather than a negative size.
        if (edit || memo)
            w->resize(qMax(0, panel->width() - w->x() - 10), w->height());
    }
}

bool VeskMainLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes of the two panels are only observed; returning false lets them proceed as usual.
    if (event->type() == QEvent::Resize &&
        (watched == m_window.ui->Panel3 || watched == m_window.ui->Panel9)) {
        Panel3Resize(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    // A press on a scroll area's viewport arrives with the viewport as watched, and its parent is
    // the customisable area. Any other watched object ends up null and is ignored.
    if (control && !isCustomisableName(control->objectName()))
        control = qobject_cast<QAbstractScrollArea*>(control->parentWidget());  // a viewport
    if (!control)
        return false;
    // Only a mouse chord can swallow the event; keys always pass on.
    if (event->type() == QEvent::MouseButtonPress)
        return Panel1MouseDown(control, static_cast<QMouseEvent*>(event));
    DBEdit1KeyDown(control, static_cast<QKeyEvent*>(event));
    return false;  // the key still goes on to the control
}

bool VeskMainLayout::Panel1MouseDown(QWidget* control, const QMouseEvent* event)
{
    // The exact set of held chord keys is compared, so Ctrl+Alt does not also fire when Shift is
    // held too.
    const Qt::KeyboardModifiers held = event->modifiers() & kChordKeys;
    // The pressed button must be the only one down; a press while another button is held matches
    // no chord.
    const bool left = event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton && event->buttons() == Qt::RightButton;
    const QString name = control->objectName();

    // Ctrl+Shift+Alt with the left button edits a caption. It needs a caption-bearing label and
    // both the window's TL and inputText; otherwise the press passes on.
    if (left && held == (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
        if (!hasCaption(control) || !m_window.TL || !m_window.inputText)
            return false;
        editLabelCaption(static_cast<QLabel*>(control), *m_window.TL, m_window.inputText);
        return true;
    }
    // Ctrl+Alt with the left button picks a font. The press is consumed even when the dialog is
    // cancelled.
    if (left && held == (Qt::AltModifier | Qt::ControlModifier)) {
        QFont font = control->font();
        if (chooseFont && chooseFont(font, &m_window)) {
            control->setFont(font);
            FontDesc base;
            // The text colour is stored along with the font description.
            base.color = common::fromQColor(control->palette().color(QPalette::WindowText));
            m_store.writeFont(name, common::fromQFont(font, base));
        }
        return true;
    }
    // Ctrl+Alt with the right button picks the background. Like the font, it is written to the
    // store at once, so saving the layout does not need to do it.
    if (right && held == (Qt::AltModifier | Qt::ControlModifier)) {
        QColor color = colorOf(control);
        if (chooseColor && chooseColor(color, &m_window)) {
            setColorOf(control, color);
            m_store.writeColor(name, common::fromQColor(color));
        }
        return true;
    }
    return false;  // Panel1's own press handling (dragging the number) goes on
}

void VeskMainLayout::DBEdit1KeyDown(QWidget* control, const QKeyEvent* event)
{
    // Only line edits and DBMemo1 react to keys; grids and other memos are ignored here.
    const bool keyed = qobject_cast<QLineEdit*>(control) || control->objectName() == QLatin1String("DBMemo1");
    if (!keyed)
        return;
    const Qt::KeyboardModifiers held = event->modifiers() & kChordKeys;
    // Ctrl+Shift with an arrow moves and Ctrl+Shift+Alt resizes, one pixel per press.
    const bool move = held == (Qt::ShiftModifier | Qt::ControlModifier);
    const bool size = held == (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QPoint d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = {-1, 0};
        break;
    case Qt::Key_Right:
        d = {1, 0};
        break;
    case Qt::Key_Up:
        d = {0, -1};
        break;
    case Qt::Key_Down:
        d = {0, 1};
        break;
    default:
        return;
    }
    // Arrows without one of these chords stay ordinary cursor keys.
    if (!move && !size)
        return;

    // Data edits and memos move themselves; the plain edits move the whole window.
    const QString name = control->objectName();
    const bool self = name.startsWith(QLatin1String("DBEdit")) || name == QLatin1String("DBMemo1") ||
                      name.startsWith(QLatin1String("Memo"));
    // Any other keyed control moves or sizes the whole window instead of itself.
    if (!self) {
        if (move)
            m_window.move(m_window.pos() + d);
        else
            m_window.resize(m_window.width() + d.x(), m_window.height() + d.y());
        return;
    }
    // The control leaves its layout on its first nudge and stays floating afterwards.
    QWidget* target = floating(control);
    if (size) {
        target->resize(target->width() + d.x(), target->height() + d.y());
        return;
    }
    target->move(target->pos() + d);
    // A field's caption moves with it.
    QWidget* parent = control->parentWidget();
    // A caption follows moves but not resizes, and only labels that sit directly in the same frame
    // as the control.
    if (!qobject_cast<QFrame*>(parent))
        return;
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control)
            floating(label)->move(label->pos() + d);
}

QWidget* VeskMainLayout::floating(QWidget* control)
{
    // A control placed by a layout leaves it for a stand-in of its size, so that it can be moved
    // and sized by the pixel while the rest of the panel stays where it was.
    if (control->property("ringdeskFloating").toBool())
        return control;
    // The property marks the control for Panel3Resize and makes later calls return at once.
    control->setProperty("ringdeskFloating", true);
    // Out of the layout, only the user's keys decide its size.
    control->setMinimumSize(0, 0);
    control->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QWidget* parent = control->parentWidget();
    // A control whose parent has no layout is only marked, with its size limits cleared.
    if (!parent || !parent->layout())
        return control;
    const QRect geometry = control->geometry();
    auto* standIn = new QWidget(parent);
    standIn->setObjectName(control->objectName() + QStringLiteral("_place"));
    standIn->setFixedSize(geometry.size());
    standIn->setSizePolicy(control->sizePolicy());
    if (QLayoutItem* old = parent->layout()->replaceWidget(control, standIn))
        delete old;
    else
        delete standIn;
    control->setGeometry(geometry);
    control->raise();
    control->show();
    return control;
}
