// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inicontrols.h"

#include "common/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Both tests save to and load from this one section.
const std::string kSection = "System";

// A settings window with one control of each kind, named as its key.
class SettingsWindow : public QWidget {
public:
    // Each object name becomes the control's key in the section.
    SettingsWindow()
    {
        check->setObjectName("AutoConn");
        edit->setObjectName("Address");
        spin->setObjectName("Interval");
        spin->setRange(0, 1000);
        combo->setObjectName("Mode");
        combo->addItems({"Box", "Network"});
        editableCombo->setObjectName("Printer");
        // An editable combo stores its edit text. "Office laser" below is not one of its items.
        editableCombo->setEditable(true);
        editableCombo->addItems({"Receipt"});
    }
    QCheckBox* check = new QCheckBox(this);
    QLineEdit* edit = new QLineEdit(this);
    QSpinBox* spin = new QSpinBox(this);
    QComboBox* combo = new QComboBox(this);
    QComboBox* editableCombo = new QComboBox(this);
};

class IniControls : public testing::Test {
protected:
    void SetUp() override
    {
        // The file is deleted before and after each test, so values from an earlier run can never
        // be read back.
        SetIniFileName("IniControlsTest.ini");
        std::filesystem::remove(IniFileName());
    }
    void TearDown() override { std::filesystem::remove(IniFileName()); }
};

TEST_F(IniControls, SavedValuesComeBackUnderTheControlsNamesAndNothingElse)
{
    SettingsWindow saved;
    saved.check->setChecked(true);
    saved.edit->setText("127.0.0.1");
    saved.spin->setValue(30);
    saved.combo->setCurrentIndex(1);
    saved.editableCombo->setEditText("Office laser");
    // The check box is stored as "1", the spin box as its number and the combo boxes as their
    // current text.
    saveControlsToIni(saved, kSection);

    // The inner edits of the spin box and combo boxes are no keys of their own. (The section reads
    // back with its keys folded to lower case.)
    const std::map<std::string, std::string> expected{
        {"autoconn", "1"}, {"address", "127.0.0.1"}, {"interval", "30"}, {"mode", "Network"},
        {"printer", "Office laser"}};
    // Comparing whole maps also proves that no extra keys were written.
    EXPECT_EQ(ReadIniSection(kSection), expected);

    SettingsWindow loaded;
    // A fresh window gets every value back from the file alone.
    loadControlsFromIni(loaded, kSection);
    EXPECT_TRUE(loaded.check->isChecked());
    EXPECT_EQ(loaded.edit->text(), QString("127.0.0.1"));
    EXPECT_EQ(loaded.spin->value(), 30);
    EXPECT_EQ(loaded.combo->currentText(), QString("Network"));
    EXPECT_EQ(loaded.editableCombo->currentText(), QString("Office laser"));
}

TEST_F(IniControls, AMissingKeyKeepsTheControlOrTakesTheGivenDefault)
{
    SettingsWindow window;
    window.check->setChecked(true);
    window.edit->setText("designed");
    window.spin->setValue(7);
    // Snapshot of the designed values, taken before the edits below.
    const ControlValues designed = controlValues(window);

    // Changed since, as a user might before cancelling.
    window.check->setChecked(false);
    window.edit->setText("typed");
    window.spin->setValue(9);

    // There is no file, so without a defaults pointer each control keeps its current value.
    loadControlsFromIni(window, kSection);
    EXPECT_FALSE(window.check->isChecked());
    EXPECT_EQ(window.edit->text(), QString("typed"));
    EXPECT_EQ(window.spin->value(), 9);

    // With the snapshot given, each missing key takes the snapshot's value instead.
    loadControlsFromIni(window, kSection, &designed);
    EXPECT_TRUE(window.check->isChecked());
    EXPECT_EQ(window.edit->text(), QString("designed"));
    EXPECT_EQ(window.spin->value(), 7);
    EXPECT_FALSE(std::filesystem::exists(IniFileName()));  // reading writes nothing
}

}  // namespace
