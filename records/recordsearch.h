#pragma once

#include "records/speechdictionary.h"

#include <QStringView>

// Finding records in the store for the editor's Find, Find Next and Next Empty
// Node. Each search starts at the record after `after` (-1: at the first),
// runs to the end, wraps round to the first and ends with `after` itself, so
// the selected record is found again only when no other one matches. It reads
// the store in place, without a copy.
namespace records {

// Position of the next record whose key or text contains `text`, ignoring
// case; -1 when none does or `text` is empty.
int FindRecord(const SpeechDictionary &store, QStringView text, int after);

// Position of the next record whose text is still the placeholder; -1 when none is.
int FindEmptyRecord(const SpeechDictionary &store, int after);

} // namespace records
