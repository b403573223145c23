#include "windows/forms/frmaddnode.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "windows/classic/accessibility.h"
#include "windows/classic/formbehaviour.h"
#include "windows/classic/formlayout.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/filedrops.h"
#include "windows/services/uiservices.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

frmAddnode::frmAddnode()
{
    setObjectName(u"frmAddnode"_qs);
    const FormLayout layout = buildFormControls(u"frmAddnode"_qs, this);
    Forms::applyWindowLayout(this, layout);

    m_lblName = findChild<QLabel *>(u"lblName"_qs);
    m_lblBoss = findChild<QLabel *>(u"lblBoss"_qs);
    m_lblEnc = findChild<QLabel *>(u"lblEnc"_qs);
    m_chkWindowed = findChild<QCheckBox *>(u"chkWindowed"_qs);
    m_txtPrefix = findChild<QLineEdit *>(u"txtPrefix"_qs);
    m_txtNumAdd = findChild<QLineEdit *>(u"txtNumAdd"_qs);
    m_cmdAddit = findChild<QPushButton *>(u"cmdAddit"_qs);
    // The profile labels lose their captions to the values; assistive tools keep them.
    Accessibility::nameByCaption(m_lblName, u"Name"_qs);
    Accessibility::nameByCaption(m_lblBoss, u"Boss"_qs);
    Accessibility::nameByCaption(m_lblEnc, u"EncounterType"_qs);

    // Owned by the window, as a child.
    auto *behaviour = new FormBehaviour(this);
    behaviour->selectAllOnFocus(m_txtPrefix);
    behaviour->selectAllOnFocus(m_txtNumAdd);
    behaviour->filterTypedKeys(m_txtPrefix, records::KeyField::Prefix);
    behaviour->guardLeave(m_txtPrefix, records::ValidatePrefix);
    behaviour->guardLeave(m_txtNumAdd, records::ValidateCount);

    behaviour->onAccept(m_cmdAddit, [this] { cmdAddit_Click(); });

    Option1(0)->setChecked(true);
    connect(Forms::document(), &SpeechDocument::profileChanged, this, &frmAddnode::showProfile);
    showProfile();
    FileDrops::install(this);
    Forms::centreOnScreen(this);
}

QRadioButton *frmAddnode::Option1(int index) const
{
    return optionButton(this, u"Option1"_qs, index);
}

void frmAddnode::showProfile()
{
    const CharacterProfile &profile = Forms::document()->profile();
    // Until a character is named the labels keep their captions.
    if (!profile.named)
        return;
    m_lblName->setText(profile.name);
    m_lblBoss->setText(profile.bossSuffix);
    m_lblEnc->setText(profile.encounterType);
}

void frmAddnode::cmdAddit_Click()
{
    // The count field's leave rule has accepted the text before the click came through.
    const int count = records::CountFromText(m_txtNumAdd->text()).value_or(0);

    SpeechDocument *document = Forms::document();
    CharacterProfile profile = document->profile();
    profile.prefix = records::UpperCaseForKey(m_txtPrefix->text());
    profile.prefixSet = true;
    for (int index = 0; index < int(records::SituationWords.size()); ++index) {
        if (Option1(index)->isChecked()) {
            profile.situation = records::SituationWords[std::size_t(index)].toString();
            break;
        }
    }
    profile.windowed = m_chkWindowed->isChecked();
    document->setProfile(profile);

    // The batch is one step that Undo takes back; the editor's lists follow it.
    const records::AddNodesResult result =
        mdlKeyField::AddNodeKeys(count, profile.name, profile.bossSuffix, profile.situation, profile.encounterType,
                              records::WindowedMarkerFor(profile.windowed), profile.prefix);

    // A batch that could not go in whole keeps the user here to change it;
    // whatever went in before the stop is already listed in the editor.
    switch (result.outcome) {
    case records::AddNodesResult::Outcome::Added:
    case records::AddNodesResult::Outcome::AddedDoubled:
        break;
    case records::AddNodesResult::Outcome::PrefixTaken:
        UserMessage(u"Those speech nodes exist already. Choose another prefix."_qs);
        return;
    case records::AddNodesResult::Outcome::StoreFull:
        UserMessage(u"The editor holds at most %1 speech records."_qs
                        .arg(records::SpeechDictionary::MaxRecords));
        return;
    }

    Forms::hide(this);
    Forms::show(Forms::editor());
}

void frmAddnode::closeEvent(QCloseEvent *event)
{
    Forms::closeRequested(event);
}
