// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class DBNavigator;
class RecordSet;
class StateGridModel;
class TdmTele;
class TTranslateLanguage;
namespace statewords {
class StateWordStore;
}

// 状态字设置: the rows of State, one section at a time, each value edited as its kind suits.
class TfrmStateSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStateSetup(TdmTele& dm, QWidget* parent = nullptr);
    ~TfrmStateSetup() override;

    std::function<QDateTime()> now;

    enum NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };
    void Navigate(int button);
    void LoadSection(const QString& section);
    void ChooseValue(int choice);
    void ChooseKind(int kind);
    void SaveLocalClick();

    RecordSet& records() { return *m_records; }
    QComboBox* sectionBox() const { return ComboBox1; }
    QLineEdit* identBox() const { return DBEdit1; }
    QLineEdit* valueBox() const { return DBEdit2; }
    QLineEdit* remBox() const { return DBEdit3; }
    QGroupBox* valueGroup() const { return RadioGroup1; }
    // The value's choices in words (the yes and no words for a check box); empty when typed.
    QStringList valueChoices() const;
    int selectedChoice() const;
    QCheckBox* yesNoBox() const { return CheckBox1; }
    // Whether the line saying the change acts at the next start shows.
    bool restartNoticeShown() const;
    QPushButton* saveLocalButton() const { return Button1; }

    TTranslateLanguage* TL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void showRecord();
    void showValueChoices();
    void setEditing();
    // The navigator's checks before its own action: false when the window did the step or refused it.
    bool beforeNavigate(int button);
    void deleteRow();
    // A value of the row shown, empty when there is none.
    QString field(const char* name) const;
    // Sets a value of the edited row without showing the row again.
    void setField(const QString& name, const QVariant& value);
    // Stores the row being edited or inserted; false, after telling the user why, when it fails.
    bool postRow();

    TdmTele& m_dm;
    RecordSet* m_records;
    std::unique_ptr<statewords::StateWordStore> m_store;
    StateGridModel* m_model = nullptr;
    bool m_loading = false;
    bool m_shown = false;
    QStringList m_choices;
    QStringList m_values;  // what each choice stores

    QTableView* DBGrid1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QLineEdit* DBEdit3 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* m_valueButtons = nullptr;
    QList<QRadioButton*> m_valueRadios;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* m_kindButtons = nullptr;
    QLabel* DBText1 = nullptr;
    QPushButton* Button1 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
};

void ShowStateSetup(TdmTele& dm, QWidget* owner);
