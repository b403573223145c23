/*
 * Builds the character window from its stored layout, attaches the name-box rules, and on Done
 * turns the name box, the check box and the option buttons into the document's character profile.
 * Done first asks Forms for the add-node and editor windows, then writes the profile, then hides
 * this window and shows the add-node one.
 */
#include "windows/forms/frmwho.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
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

    // The first encounter type is the preselected choice.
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
    // The add-node and editor windows are made here, hidden, to show the character.
    Forms::addnode();
    Forms::editor();
    // A copy of the current profile is changed and set back whole, so with no option checked the
    // encounter type keeps its earlier value.
    CharacterProfile profile = Forms::document()->profile();
    profile.bossSuffix = m_chkBoss->isChecked() ? records::BossSuffix.toString() : QString();
    profile.name = records::UpperCaseForKey(m_txtName->text());
    // Option button n stands for EncounterWords[n]: with the third button checked, the type
    // becomes EncounterWords[2].
    for (int index = 0; index < int(records::EncounterWords.size()); ++index) {
        if (Option1(index)->isChecked())
            profile.encounterType = records::EncounterWords[std::size_t(index)].toString();
    }
    profile.named = true;
    Forms::document()->setProfile(profile);

    Forms::hide(this);
    Forms::show(Forms::addnode());
}

void frmWho::closeEvent(QCloseEvent *event)
{
    Forms::closeRequested(event);
}
