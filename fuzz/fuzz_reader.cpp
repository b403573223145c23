// The speech file reader, over any bytes.
//
// What must hold: ParseSpeechFile ends (no crash, no hang) and either refuses
// with a line inside the file and a reason, or gives records with distinct
// keys, at most 32767 of them. Records it gives that the writer accepts are
// written as bytes that read back as the same records.

#include "fuzzinput.h"
#include "records/speechdictionary.h"
#include "records/speechfile.h"
#include "records/speechreader.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz::check;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = QString::fromLatin1(bytes);
    const records::ReadResult result = records::ParseSpeechFile(bytes);
    if (!result.ok()) {
        check(result.status == records::ReadResult::Status::NotASpeechFile, "bytes are refused as such", shown);
        check(result.line >= 1 && result.line <= bytes.count('\n') + 1, "the line is in the file", shown);
        check(!result.problem.isEmpty(), "a refusal says why", shown);
        check(result.records.empty(), "a refusal gives no records", shown);
        return 0;
    }
    check(result.records.size() <= std::size_t(records::SpeechDictionary::MaxRecords), "at most 32767 records", shown);
    check(!result.records.empty() || bytes.isEmpty(), "only an empty file gives no records", shown);

    records::SpeechDictionary store;
    for (const auto &[key, text] : result.records)
        check(store.Add(key, text) == records::SpeechDictionary::Result::Ok, "keys are distinct", shown);
    const records::EncodeResult encoded = records::EncodeSpeechFile(store);
    if (encoded.ok()) {
        const records::ReadResult again = records::ParseSpeechFile(encoded.bytes);
        check(again.ok() && again.records == result.records, "written records read back", shown);
    }
    return 0;
}
