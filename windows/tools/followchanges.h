#pragma once

#include <functional>

class QWidget;
class SpeechDocument;

// Runs `update` once after the records changed, however many changes came in
// one go (a batch, an undo, a typed store), when control is back in the event
// loop; only while `window` is shown, since opening it brings it up to date.
void followChanges(QWidget *window, const SpeechDocument *document, std::function<void()> update);
