#pragma once

class QWidget;
class SpeechDocument;

// What a window beside the editor does with the document's changes, row by
// row, as SpeechDocument signals them.
class RecordsFollower
{
public:
    virtual ~RecordsFollower() = default;

    // Everything again: the window opens on records it has not followed, or
    // every record was replaced.
    virtual void resetRecords() = 0;
    virtual void textChanged(int row) = 0;
    virtual void rowsInserted(int first, int last) = 0;
    virtual void rowsRemoved(int first, int last) = 0;
    // Once after the changes that came in one go (a batch, an undo, Replace
    // All), when control is back in the event loop.
    virtual void changesDone() = 0;
};

// Tells `follower` of every change of the document by row, from the first
// time `window` is shown on; a change by row costs little, so a hidden window
// (also one hidden with the editor) keeps following them. Everything counted
// again (all records replaced) and changesDone wait until the window is shown.
void followChanges(QWidget *window, const SpeechDocument *document, RecordsFollower *follower);
