// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/frmzozovovorostate.h"

#include "ui_frmzozovovorostate.h"

#include "common/inicontrols.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "netproto/clientcommand.h"
#include "netproto/tcpport.h"
#include "ringwatch/servicesettings.h"

#include <QFile>

#include <QCheckBox>
#include <QGroupBox>

// Both snapshots are taken right after setupUi, so they hold the form's designed values;
// m_designedOutputs gets one entry per section, in the order outputSections() returns, which
// loadSettings relies on by index.
TfrmZozoVovoroState::TfrmZozoVovoroState(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmZozoVovoroState>())
{
    m_ui->setupUi(this);
    // The designed values are the defaults of the keys, whatever a language file says.
    m_designed = controlValues(*m_ui->SystemPage);
    for (const Section& s : outputSections())
        m_designedOutputs.push_back(controlValues(*s.box));
    TL = new TTranslateLanguage(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmZozoVovoroState::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is fixed at the size its laid-out form asks for, so it cannot be resized.
    setFixedSize(sizeHint());
}

TfrmZozoVovoroState::~TfrmZozoVovoroState() = default;

bool TfrmZozoVovoroState::useSocket() const
{
    return m_ui->UseSocket->isChecked();
}

bool TfrmZozoVovoroState::sendNoAuto() const
{
    return m_ui->SendNoAuto->isChecked();
}

void TfrmZozoVovoroState::showEvent(QShowEvent* event)
{
    // Reloading on every show puts back the stored values, so edits left by a cancelled visit do
    // not linger.
    loadSettings();
    QDialog::showEvent(event);
}

void TfrmZozoVovoroState::loadSettings()
{
    loadControlsFromIni(*m_ui->SystemPage, ServiceSettings::kSection, &m_designed);
    const std::vector<Section> sections = outputSections();
    // Index i pairs the i-th section with the i-th defaults; a section added to outputSections
    // stays in step because both lists come from it.
    for (size_t i = 0; i < sections.size(); ++i)
        loadControlsFromIni(*sections[i].box, sections[i].name, &m_designedOutputs[i]);
}

std::vector<TfrmZozoVovoroState::Section> TfrmZozoVovoroState::outputSections() const
{
    // The same sections and keys that OutputSettings reads.
    return {{m_ui->ProgramsBox, "Outputs"}, {m_ui->MqttBox, "MQTT"}, {m_ui->WebhookBox, "Webhook"}};
}

void TfrmZozoVovoroState::Button1Click()
{
    // Checks run before anything is written: a non-number such as abc gives InvalidInteger, and 0
    // or a negative port gives InputError naming the label; no upper limit is checked here.
    const QString text = m_ui->SocketPort->text();
    int port = 0;
    if (!parseDecimal(text, port)) {
        TL->MsgBoxFmt(QStringLiteral("InvalidInteger"), QStringLiteral("'%s' is not a valid integer value"),
                      {text}, MB_OK | MB_ICONERROR);
        return;
    }
    if (port < 1) {
        TL->MsgBoxFmt(QStringLiteral("InputError"), QStringLiteral("%s Input Error!"),
                      {m_ui->SocketPortLabel->text()}, MB_OK);
        return;
    }
    // The NCID port: 0 (off) or a TCP port.
    const QString ncidText = m_ui->NcidPort->text();
    int ncidPort = 0;
    // An NCID port of 0 passes; unparsable text, or any nonzero value that isTcpPort rejects,
    // stops the save.
    if (!parseDecimal(ncidText, ncidPort) || (ncidPort != 0 && !netproto::isTcpPort(ncidPort))) {
        TL->MsgBoxFmt(QStringLiteral("InputError"), QStringLiteral("%s Input Error!"),
                      {m_ui->NcidPortLabel->text()}, MB_OK);
        return;
    }
    try {
        saveControlsToIni(*m_ui->SystemPage, ServiceSettings::kSection);
        for (const Section& section : outputSections())
            saveControlsToIni(*section.box, section.name);
        // The file now may hold the broker password and the web hook secret.
        QFile::setPermissions(QString::fromStdString(IniFileName()), QFile::ReadOwner | QFile::WriteOwner);
    } catch (const IniWriteError&) {
        // The keys written before stay written; the dialog stays open.
        TL->MsgBoxFmt(QStringLiteral("UnableToWrite"), QStringLiteral("Unable to write to %s"),
                      {QString::fromStdString(IniFileName())}, MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog closes with OK only when every section was written, so callers that then read
    // useSocket() and sendNoAuto() see a saved state.
    accept();
}
