/*
 * Reads the live add-node and editor windows control by control into a records::RecoveryState, and
 * turns such a state into lines of text. shown() fills the add-node part only when that form
 * exists, and the editor part only when the editor exists. The editor's dictionary is copied pair
 * by pair into the parallel keys and texts lists. The character-named flag is always read.
 * describe() prints the record count, each key/text pair, and then whichever of the two window
 * parts are present.
 */
#pragma once

// The windows and the store as the user sees them, read control by control,
// in the shape the recovery journal keeps them.

#include "records/recoveryjournal.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>

namespace WindowState {

inline records::RecoveryState shown()
{
    records::RecoveryState state;
    if (Forms::addnodeExists()) {
        frmAddnode *addnode = Forms::addnode();
        // The profile comes from the three labels, and situation starts at -1 so that it stays -1
        // when none of the option buttons is checked.
        records::AddnodeFields fields{{addnode->lblName()->text(), addnode->lblEnc()->text(),
                                       addnode->lblBoss()->text()},
                                      -1, addnode->chkWindowed()->isChecked(),
                                      addnode->txtPrefix()->text(), addnode->txtNumAdd()->text()};
        // Counting down means the lowest checked index is the one kept: with buttons 2 and 4 both
        // checked, i=4 sets 4 and then i=2 overwrites it with 2.
        for (int i = 5; i >= 0; --i) {
            if (addnode->Option1(i)->isChecked())
                fields.situation = i;
        }
        state.addnode = fields;
    }
    if (Forms::editorExists()) {
        frmSelect *editor = Forms::editor();
        const records::SpeechDictionary &store = editor->mMyDictionary();
        // Keys and texts are appended in the same pass, so index i of each list belongs to the
        // same record.
        for (int i = 0; i < store.Count(); ++i) {
            state.keys << store.keyAt(i);
            state.texts << store.itemAt(i);
        }
        // toRawText keeps QChar::ParagraphSeparator between blocks, so a two-line value reads as
        // "a", separator, "b" until the next line turns it into "a\nb".
        QString value = editor->txtValue()->document()->toRawText();
        value.replace(QChar::ParagraphSeparator, u'\n');
        state.editor = records::EditorFields{{editor->lblName()->text(), editor->lblEnc()->text(),
                                              editor->lblBoss()->text()},
                                             editor->lblPrefix()->text(), value};
    }
    // This is read whether or not either window exists.
    state.characterNamed = Forms::characterNamed();
    return state;
}

inline QString describe(const records::RecoveryState &state)
{
    // The count is taken from keys alone, even when texts differs in length.
    QString text = u"%1 records, character %2"_qs.arg(state.keys.size())
                       .arg(state.characterNamed ? u"named"_qs : u"not named"_qs);
    // Pairs are printed only up to the shorter list, so an unmatched extra key or text appears in
    // neither a line nor a bracket.
    for (qsizetype i = 0; i < std::min(state.keys.size(), state.texts.size()); ++i)
        text += u"\n  [%1] = [%2]"_qs.arg(state.keys[i], state.texts[i]);
    if (state.addnode) {
        const records::AddnodeFields &a = *state.addnode;
        // The numbers are turned into strings first so that all seven values go through the
        // one-pass multi-argument arg, and a "%1" inside a name is not substituted again; windowed
        // prints as 1 or 0.
        text += u"\n  add-node %1/%2/%3 situation %4 windowed %5 prefix [%6] count [%7]"_qs.arg(
            a.profile.name, a.profile.encounter, a.profile.boss, QString::number(a.situation),
            QString::number(a.windowed), a.prefix, a.count);
    }
    if (state.editor) {
        const records::EditorFields &e = *state.editor;
        text += u"\n  editor %1/%2/%3 prefix [%4] value [%5]"_qs.arg(e.profile.name, e.profile.encounter,
                                                                  e.profile.boss, e.prefix, e.value);
    }
    return text;
}

} // namespace WindowState
