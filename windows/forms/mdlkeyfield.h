#pragma once

#include "records/nodekeys.h"

#include <QString>

// Work that is not tied to one window's controls: adding a batch of nodes to
// the records (one step of the document), saving them, and the two contact
// addresses.
namespace mdlKeyField {

records::AddNodesResult AddNodeKeys(int count, const QString &name, const QString &bossSuffix,
                                    const QString &situation, const QString &encounterType,
                                    const QString &windowedMarker, const QString &prefix);

// Asks for a file with the editor's save dialog and writes every record to it.
// Tells the user what went wrong; true when the file was written.
bool SaveSpeechFile();
// Writes every record to the file last opened or saved, without the dialog;
// Save before any file was opened or saved.
bool SaveSpeechFileAgain();
// The file last opened or saved, empty when there is none.
QString CurrentSpeechFile();
// The records no longer come from a file (New, Clear Database, a new run):
// Save Again asks for a name again.
void ForgetSpeechFile();

// Replaces the records with those of a speech file the user picks in the open
// dialog, after offering to save unsaved ones, as one step that Undo takes
// back. Tells the user why a file was refused.
void OpenSpeechFile();
// The same for a file named by a drop or the command line: true when the
// editor window now shows that file's records.
bool OpenSpeechFile(const QString &path);

void VisitWebPage();
void EmailAuthor();

} // namespace mdlKeyField
