// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statewords/ui/frmstatesetup.h"

#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/clientsettings.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/statewords/statewords.h"
#include "ringdesk/features/statewords/statewordstore.h"
#include "ringdesk/widgets/dbnavigator.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// The grid's view of the section's rows (a section holds a few dozen rows: read whole).
class StateGridModel : public QAbstractTableModel {
public:
    // Holds a reference to the dialog's record set and owns no rows, so it must not outlive that
    // set.
    explicit StateGridModel(RecordSet& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows.recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Each cell reads its row and field by position, not through the current row. Column 1,
        // for example, is always the Ident field of that row.
        return RecordSet::textOf(m_rows.value(index.row(), m_rows.fieldIndex(kFields[index.column()])));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
            return m_titles[section];
        return {};
    }
    // Translated titles arrive here.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        // EditRole is accepted as well as DisplayRole, so a translator that sets either one
        // replaces the title.
        if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) ||
            section < 0 || section >= 3)
            return false;
        m_titles[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    void reset()
    {
        // An empty reset makes the views read every row again after the record set was reopened or
        // changed underneath.
        beginResetModel();
        endResetModel();
    }

private:
    static constexpr const char* kFields[3] = {"Section", "Ident", "Value"};
    RecordSet& m_rows;
    // Default titles, in the same order as kFields; setHeaderData replaces them.
    QString m_titles[3] = {QStringLiteral("项目"), QStringLiteral("状态字名称"), QStringLiteral("状态值")};
};

TfrmStateSetup::TfrmStateSetup(TdmTele& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_records(dm.newRecordSet(this)),
      m_store(std::make_unique<statewords::StateWordStore>(dm.connectionName(), dm.dialect()))
{
    setObjectName(QStringLiteral("frmStateSetup"));
    // Edits made through the record set are written to the State table, keyed by ID.
    m_records->setUpdateTable(QStringLiteral("State"), QStringLiteral("ID"));
    // now is a public function, so a test can fix the change date stamped before a post.
    now = [] { return QDateTime::currentDateTime(); };
    buildWindow();
    TL = new TTranslateLanguage(this);

    // m_loading stops ComboBox1's text signal from loading a section while the list is filled. The
    // first load waits for showEvent.
    m_loading = true;
    ComboBox1->addItems(m_store->sections());
    m_loading = false;
    // The save-local button shows only after an Edit click, so moving to another row hides it.
    connect(m_records, &RecordSet::afterScroll, this, [this] {
        Button1->hide();
        showRecord();
    });
    // Skipped while m_loading is set; setField sets it, so typing in a box does not show the row
    // again.
    connect(m_records, &RecordSet::currentChanged, this, [this] {
        if (!m_loading)
            showRecord();
    });
    // However the row gets stored (the navigator, or moving away from it), it carries its change date.
    connect(m_records, &RecordSet::beforePost, this, [this] { setField(QStringLiteral("ModiDate"), now()); });
}

TfrmStateSetup::~TfrmStateSetup()
{
    // The record set is a child of the dialog; it is closed explicitly as the window goes.
    m_records->close();
}

void TfrmStateSetup::buildWindow()
{
    setWindowTitle(QStringLiteral("状态字设置"));
    resize(860, 520);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(this);
    top->addWidget(splitter);
    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is read-only and selects one whole row; editing happens in the panel beside it.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new StateGridModel(*m_records, this);
    DBGrid1->setModel(m_model);
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 180);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                // Nothing is done during a load, or when the view only follows the record set to
                // the row it already has.
                if (m_loading || index.row() == m_records->recNo())
                    return;
                // The row being edited is stored before moving. If that fails, showRecord puts the
                // selection back on the unstored row.
                if (postRow())
                    m_records->moveTo(index.row());
                else
                    showRecord();  // back to the row that could not be stored
            });

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* form = new QGridLayout(panel);
    int row = 0;
    // Captures row by reference, so each label lands in the row its widget then takes. Only the
    // widget's addWidget advances row.
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), panel);
        l->setObjectName(QLatin1String(name));
        form->addWidget(l, row, 0, Qt::AlignTop);
        return l;
    };
    label("Label1", "项目选择");
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // An editable combo that never inserts: typing a name loads that section on each change
    // without adding it to the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(ComboBox1, row++, 1);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        if (!m_loading)
            LoadSection(s);
    });
    label("Label2", "状态字名称");
    DBEdit1 = new QLineEdit(panel);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    form->addWidget(DBEdit1, row++, 1);
    label("Label3", "状态值");
    DBEdit2 = new QLineEdit(panel);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    // row is not advanced here. The value box, the radio group and the check box share this cell.
    form->addWidget(DBEdit2, row, 1);
    RadioGroup1 = new QGroupBox(panel);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The layout belongs to RadioGroup1; showValueChoices gets it back through layout() to place
    // the radios.
    new QGridLayout(RadioGroup1);
    m_valueButtons = new QButtonGroup(this);
    // A radio's id is its index in m_values, so a click stores m_values at that index.
    connect(m_valueButtons, &QButtonGroup::idClicked, this, &TfrmStateSetup::ChooseValue);
    form->addWidget(RadioGroup1, row, 1);  // over the value box: one of the three shows
    CheckBox1 = new QCheckBox(panel);  // captioned with the yes word when it shows
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    // Ticked means choice 0 and unticked choice 1, matching the yes-then-no order of m_values for
    // a yes/no kind.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { ChooseValue(on ? 0 : 1); });
    form->addWidget(CheckBox1, row++, 1);
    Label6 = new QLabel(QStringLiteral("重新启动后生效"), panel);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->hide();
    form->addWidget(Label6, row++, 1);
    label("Label4", "备注");
    DBEdit3 = new QLineEdit(panel);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    form->addWidget(DBEdit3, row++, 1);
    RadioGroup2 = new QGroupBox(QStringLiteral("状态字类型"), panel);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* kinds = new QGridLayout(RadioGroup2);
    m_kindButtons = new QButtonGroup(this);
    // The button id is the value stored in Kind; showRecord checks the button whose id equals the
    // row's Kind.
    const char* const kindCaptions[6] = {"0 未确定", "1 字符型", "2 枚举型",
                                         "3 数字型", "4 布尔型", "5 日期型"};
    for (int k = 0; k < 6; ++k) {
        auto* r = new QRadioButton(QString::fromUtf8(kindCaptions[k]), RadioGroup2);
        r->setObjectName(QStringLiteral("RadioKind%1").arg(k));
        m_kindButtons->addButton(r, k);
        // Two columns: kind k goes to row k/2, column k%2. Kind 5, for example, lands in row 2,
        // column 1.
        kinds->addWidget(r, k / 2, k % 2);
    }
    connect(m_kindButtons, &QButtonGroup::idClicked, this, &TfrmStateSetup::ChooseKind);
    form->addWidget(RadioGroup2, row++, 0, 1, 2);
    label("Label5", "修改日期");
    DBText1 = new QLabel(panel);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    form->addWidget(DBText1, row++, 1);
    Button1 = new QPushButton(QStringLiteral("状态字值保存在本计算机"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter in a line edit of the dialog would press this button.
    Button1->setAutoDefault(false);
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &TfrmStateSetup::SaveLocalClick);
    form->addWidget(Button1, row++, 0, 1, 2);
    // The empty stretch row pushes the navigator to the bottom of the panel.
    form->setRowStretch(row++, 1);

    DBNavigator1 = new DBNavigator(panel);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setShownButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                                   DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit,
                                   DBNavigator::Post, DBNavigator::Cancel});
    DBNavigator1->setHints({QStringLiteral("第一条记录"), QStringLiteral("前一条记录"), QStringLiteral("下一条记录"),
                            QStringLiteral("最后一条记录"), QStringLiteral("插入一条记录"),
                            QStringLiteral("删除当前记录"), QStringLiteral("编辑当前记录"),
                            QStringLiteral("保存当前修改"), QStringLiteral("取消当前修改")});
    DBNavigator1->setDataSet(m_records);
    // A false answer stops the navigator's own action for that button.
    DBNavigator1->beforeAction = [this](DBNavigator::Button b) { return beforeNavigate(b); };
    DBNavigator1->deleteCurrent = [this] { deleteRow(); };
    connect(DBNavigator1, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        // A new row starts in the section chosen in the combo box.
        if (b == DBNavigator::Insert && m_records->state() == RecordSet::State::Insert)
            m_records->setFieldValue(QStringLiteral("Section"), ComboBox1->currentText());
        showRecord();
        Button1->setVisible(b == DBNavigator::Edit);
    });
    form->addWidget(DBNavigator1, row, 0, 1, 2);
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3}) {
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
            // Maps each box to its field: DBEdit1 to Ident, DBEdit2 to Value, anything else to
            // Rem.
            const char* field = e == DBEdit1 ? "Ident" : e == DBEdit2 ? "Value" : "Rem";
            // The box already shows what was typed: showing the row again would move its cursor.
            setField(QLatin1String(field), t);
            if (e != DBEdit2)  // the remark and the name decide the value's choices
                showValueChoices();
        });
    }
    splitter->addWidget(DBGrid1);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({460, 400});
}

void TfrmStateSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads, so hiding and showing again keeps the rows and their edits.
    if (m_shown)
        return;
    m_shown = true;
    m_loading = true;
    // The text is set with the signal ignored, then the section is loaded explicitly. This way it
    // loads exactly once, even when the text was already equal and no signal would fire.
    ComboBox1->setCurrentText(m_dm.settingsSection());
    m_loading = false;
    LoadSection(m_dm.settingsSection());
}

void TfrmStateSetup::LoadSection(const QString& section)
{
    m_store->openSection(*m_records, section);
    // The reset changes the grid's current row. m_loading keeps that change from storing or moving
    // the record set.
    m_loading = true;
    m_model->reset();
    m_loading = false;
    Button1->hide();
    showRecord();
}

QStringList TfrmStateSetup::valueChoices() const
{
    // Empty when neither the radios nor the check box shows, that is, when the value is typed.
    return RadioGroup1->isHidden() && CheckBox1->isHidden() ? QStringList() : m_choices;
}

int TfrmStateSetup::selectedChoice() const
{
    // The check box gives 0 when ticked and 1 when unticked. Otherwise the checked radio's id is
    // used, or -1 when none is checked.
    if (!CheckBox1->isHidden())
        return CheckBox1->isChecked() ? 0 : 1;
    return m_valueButtons->checkedId();
}

bool TfrmStateSetup::restartNoticeShown() const
{
    return !Label6->isHidden();
}

void TfrmStateSetup::showRecord()
{
    // The previous flag is kept and restored, so a call nested in another load leaves the outer
    // load's state alone.
    const bool loading = m_loading;
    m_loading = true;
    if (m_records->recNo() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_records->recNo(), 0));
    m_model->reset();
    // The model reset clears the view's current index, so it is set again afterwards.
    if (m_records->recNo() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_records->recNo(), 0));
    for (const auto& [box, name] : {std::pair{DBEdit1, "Ident"}, {DBEdit2, "Value"}, {DBEdit3, "Rem"}}) {
        const QString text = field(name);
        // Only a changed text is set, so the cursor in a box being typed into stays where it is.
        if (box->text() != text)
            box->setText(text);
    }
    DBText1->setText(field("ModiDate"));
    const QString kindText = field("Kind");
    // An empty Kind becomes -1, which matches no button. Kind "3", for example, checks RadioKind3.
    const int kind = kindText.isEmpty() ? -1 : kindText.toInt();
    if (QAbstractButton* b = m_kindButtons->button(kind))
        b->setChecked(true);
    else if (m_kindButtons->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted just long enough to clear it.
        m_kindButtons->setExclusive(false);
        m_kindButtons->checkedButton()->setChecked(false);
        m_kindButtons->setExclusive(true);
    }
    showValueChoices();
    // The fields are enabled only while the row is being edited or inserted.
    setEditing();
    m_loading = loading;
}

void TfrmStateSetup::showValueChoices()
{
    // The value control follows the kind.
    const bool loading = m_loading;
    // Keeps the setChecked calls on the check box and radios from reaching ChooseValue and writing
    // Value.
    m_loading = true;
    const QString kindText = field("Kind");
    const int kind = kindText.isEmpty() ? -1 : kindText.toInt();
    const QString value = field("Value");
    // m_choices holds the words shown and m_values, in parallel, what each stores. Both are
    // rebuilt on every call.
    m_choices.clear();
    m_values.clear();
    int selected = -1;
    bool yesNo = false;
    // Looked up for every kind, so the restart notice follows the setting even when the row has a
    // kind.
    const ClientSetting* setting =
        statewords::clientSettingOf(field("Section"), field("Ident"), m_dm.settingsSection());
    if (kind == statewords::Choice) {
        // The words come from the remark and the stored value is the index as text. Value "2", for
        // example, selects the third word, while a non-number selects none.
        m_choices = statewords::enumChoices(field("Rem"));
        for (int i = 0; i < m_choices.size(); ++i)
            m_values << QString::number(i);
        bool ok = false;
        const int at = value.toInt(&ok);
        selected = ok ? at : -1;
    } else if (kind == statewords::YesNo) {
        // A yes/no value stores the word itself.
        m_choices = m_values = {m_dm.yesWord(), m_dm.noWord()};
        yesNo = true;
    } else if (kind <= statewords::Undetermined && setting) {
        // The client's own settings are stored without a kind: their words come from the setting.
        const statewords::ValueChoices c =
            statewords::settingChoices(*setting, value, m_dm.yesWord(), m_dm.noWord());
        m_choices = c.words;
        m_values = c.values;
        yesNo = c.yesNo;
        // -1 when the stored value is none of the setting's values, so no radio is checked.
        selected = int(m_values.indexOf(value));
    }
    // A yes/no value is one check box, ticked for the yes word as the program reads it.
    CheckBox1->setText(m_dm.yesWord());
    CheckBox1->setChecked(yesNo && value.compare(m_dm.yesWord(), Qt::CaseInsensitive) == 0);
    CheckBox1->setVisible(yesNo);
    Label6->setVisible(setting && setting->readAtStart);
    // Deleting a radio removes it from m_valueButtons, so the new radios take ids 0 to n-1 afresh.
    for (QRadioButton* r : m_valueRadios)
        delete r;
    m_valueRadios.clear();
    auto* grid = static_cast<QGridLayout*>(RadioGroup1->layout());
    // A yes/no value uses the check box rather than radios.
    const QStringList radios = yesNo ? QStringList() : m_choices;
    for (int i = 0; i < radios.size(); ++i) {
        auto* r = new QRadioButton(radios[i], RadioGroup1);
        m_valueButtons->addButton(r, i);
        grid->addWidget(r, i / 2, i % 2);
        r->setChecked(i == selected);
        m_valueRadios << r;
    }
    RadioGroup1->setVisible(!radios.isEmpty());
    // The typed value box shows only when there are no choices. For example, a choice kind with no
    // words in its remark falls back to the box.
    DBEdit2->setVisible(m_choices.isEmpty());
    m_loading = loading;
}

QString TfrmStateSetup::field(const char* name) const
{
    // A row being inserted may have no record number yet but still counts as a row.
    const bool hasRow = m_records->recNo() >= 0 || m_records->state() == RecordSet::State::Insert;
    return hasRow ? m_records->fieldText(QLatin1String(name)) : QString();
}

void TfrmStateSetup::setField(const QString& name, const QVariant& value)
{
    const bool loading = m_loading;
    // The flag keeps the record set's currentChanged from showing the row again.
    m_loading = true;
    m_records->setFieldValue(name, value);
    m_loading = loading;
}

bool TfrmStateSetup::postRow()
{
    const RecordSet::State state = m_records->state();
    // Outside edit or insert there is nothing to store, so navigation goes on.
    if (state != RecordSet::State::Edit && state != RecordSet::State::Insert)
        return true;
    if (m_records->post())
        return true;
    // The failure is shown through a message keyed PostFail, followed by the record set's error
    // text.
    TranMsgBoxData(QStringLiteral("PostFail"), QStringLiteral("保存失败："), m_records->lastError(),
                   MB_OK | MB_ICONERROR);
    return false;
}

void TfrmStateSetup::setEditing()
{
    const bool editing =
        m_records->state() == RecordSet::State::Edit || m_records->state() == RecordSet::State::Insert;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit3, RadioGroup1, CheckBox1, RadioGroup2})
        w->setEnabled(editing);
}

void TfrmStateSetup::ChooseValue(int choice)
{
    // Ignores calls made during a load and out-of-range choices. With two values, for example,
    // choice 2 does nothing.
    if (m_loading || choice < 0 || choice >= m_values.size())
        return;
    // The choice is marked here rather than by showing the row again, which would delete the
    // clicked button while it is still sending its click.
    if (QAbstractButton* b = m_valueButtons->button(choice))
        b->setChecked(true);
    // When the choice arrives from elsewhere, the check box is brought in line. The flag stops its
    // toggled signal from coming back here.
    if (!CheckBox1->isHidden() && CheckBox1->isChecked() != (choice == 0)) {
        const bool loading = m_loading;
        m_loading = true;
        CheckBox1->setChecked(choice == 0);
        m_loading = loading;
    }
    // The stored form of the choice is written, such as "2" for a choice kind or the yes word for
    // a yes/no kind.
    setField(QStringLiteral("Value"), m_values[choice]);
}

void TfrmStateSetup::ChooseKind(int kind)
{
    if (m_loading)
        return;
    // The kind is written and the row shown again, so the value control is rebuilt for the new
    // kind.
    m_records->setFieldValue(QStringLiteral("Kind"), kind);
    showRecord();
}

void TfrmStateSetup::Navigate(int button)
{
    // The number is cast directly to the navigator's button, so NavButton keeps the navigator's
    // order.
    if (button >= First && button <= Cancel)
        DBNavigator1->click(DBNavigator::Button(button));
}

bool TfrmStateSetup::beforeNavigate(int button)
{
    switch (button) {
    case First:
    case Prior:
    case Next:
    case Last:
    // Insert also stores the current row before the new one starts.
    case Insert:
        // Leaving the row stores it first; a row that cannot be stored stays, and says why.
        return postRow();
    case Delete:
        // A stored row's delete is left to the navigator.
        if (m_records->state() != RecordSet::State::Insert)
            return true;
        m_records->cancel();  // the new row is not stored yet: nothing to delete
        return false;
    case Post:
        // The post is done here, with any failure reported by postRow. Returning false keeps the
        // navigator from posting a second time.
        postRow();
        return false;
    default:
        return true;
    }
}

void TfrmStateSetup::deleteRow()
{
    // The row is deleted by ID through the store, not through the record set.
    if (!m_store->deleteRow(m_records->fieldByName(QStringLiteral("ID")))) {
        TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："), m_store->lastError(),
                       MB_OK | MB_ICONERROR);
        return;
    }
    // The section is reloaded and the same position kept, clamped to the last row. Deleting row 2
    // of 3, for example, moves to row 1.
    const int at = m_records->recNo();
    LoadSection(ComboBox1->currentText());
    m_records->moveTo(qMin(at, m_records->recordCount() - 1));
}

void TfrmStateSetup::SaveLocalClick()
{
    // localValue chooses an integer, boolean or string from the checked kind, the selected choice
    // and the typed value.
    const statewords::LocalValue v =
        statewords::localValue(m_kindButtons->checkedId(), selectedChoice(), DBEdit2->text());
    // The combo's section and the name box's text become the section and key written to the local
    // ini settings.
    const std::string section = ComboBox1->currentText().toStdString();
    const std::string key = DBEdit1->text().toStdString();
    switch (v.type) {
    case statewords::LocalValue::Type::Integer:
        WriteIniInteger(section, key, v.integer);
        break;
    case statewords::LocalValue::Type::Boolean:
        WriteIniBool(section, key, v.boolean);
        break;
    case statewords::LocalValue::Type::String:
        WriteIniString(section, key, v.text.toStdString());
        break;
    }
}

void ShowStateSetup(TdmTele& dm, QWidget* owner)
{
    // The window lives on the stack and is destroyed once its modal run ends.
    TfrmStateSetup window(dm, owner);
    window.exec();
}
