#include "bigstores.h"

records::SpeechDictionary bigStore(int generation)
{
    // Windows-1252 letters beyond ASCII too, so the encoder does real work.
    const QString filler = QString(u"Stand and deliver, \u00e9tranger \u2013 \u201cnow\u201d! "_qs).repeated(5);
    records::SpeechDictionary store;
    for (int number = 0; number < records::SpeechDictionary::MaxRecords; ++number) {
        store.Add(u"A%1_BOB_BOSS_GREET__BAD_F"_qs.arg(number),
                  u"Generation %1, line %2. "_qs.arg(generation).arg(number) + filler);
    }
    return store;
}
