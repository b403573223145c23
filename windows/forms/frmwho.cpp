#include "windows/forms/frmwho.h"

#include "windows/classic/formbehaviour.h"
#include "windows/classic/formlayout.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/services/filedrops.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Encounter words by option index, top to bottom.
const QString encounterWords[] = {u"GOOD"_qs, u"BAD"_qs, u"NEUTRAL"_qs};

} // namespace

frmWho::frmWho()
{
    setObjectName(u"frmWho"_qs);
    const FormLayout layout = buildFormControls(u"frmWho"_qs, this);
    Forms::applyWindowLayout(this, layout);

    m_txtName = findChild<QLineEdit *>(u"txtName"_qs);
    m_chkBoss = findChild<QCheckBox *>(u"chkBoss"_qs);
    m_cmdDone = findChild<QPushButton *>(u"cmdDone"_qs);

    // Owned by the window, as a child.
    auto *behaviour = new FormBehaviour(this);
    behaviour->selectAllOnFocus(m_txtName);
    behaviour->filterTypedKeys(m_txtName, records::KeyField::Name);
    behaviour->guardLeave(m_txtName, records::ValidateName);

    behaviour->onAccept(m_cmdDone, [this] { cmdDone_Click(); });

    Option1(0)->setChecked(true);
    FileDrops::install(this);
    Forms::centreOnScreen(this);
}

QRadioButton *frmWho::Option1(int index) const
{
    return optionButton(this, u"Option1"_qs, index);
}

void frmWho::cmdDone_Click()
{
    const QString boss = m_chkBoss->isChecked() ? u"_BOSS"_qs : QString();
    Forms::addnode()->lblBoss()->setText(boss);
    Forms::editor()->lblBoss()->setText(boss);

    const QString name = records::UpperCaseForKey(m_txtName->text());
    Forms::addnode()->lblName()->setText(name);
    Forms::editor()->lblName()->setText(name);

    for (int index = 0; index < int(std::size(encounterWords)); ++index) {
        if (Option1(index)->isChecked()) {
            Forms::addnode()->lblEnc()->setText(encounterWords[index]);
            Forms::editor()->lblEnc()->setText(encounterWords[index]);
        }
    }

    Forms::markCharacterNamed();
    Forms::hide(this);
    Forms::show(Forms::addnode());
}

void frmWho::closeEvent(QCloseEvent *event)
{
    Forms::closeRequested(event);
}
