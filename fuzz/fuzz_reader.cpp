// The speech file reader, over any bytes.
//
// What must hold: ParseSpeechFile ends (no crash, no hang) and either refuses
// with a line inside the file and a reason, or gives records with distinct
// keys, at most 32767 of them. Records it gives that the writer accepts are
// written as bytes that read back as the same records. The tolerant reading of
// the same bytes gives the same records and no fault where the strict one reads
// them, the same refusal where it refuses the bytes as a whole, and otherwise
// a fault no later than the strict one's line.

#include "fuzzinput.h"
#include "records/speechdictionary.h"
#include "records/speechfile.h"
#include "records/speechreader.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class Collected final : public records::ReadVisitor
{
public:
    std::vector<std::pair<QString, QString>> records;
    std::vector<int> faults; // lines, in the order reported

    void record(const records::ReadRecord &record) override
    {
        records.emplace_back(record.key, record.text.toString());
        if (!record.closed || record.repeatOf)
            faults.push_back(record.line);
    }
    void noRecord(int line) override { faults.push_back(line); }
    void tooManyRecords(int line, const QString &) override { faults.push_back(line); }
};

void checkTolerant(const QByteArray &bytes, const records::ReadResult &strict, const QString &shown)
{
    using fuzz::check;
    Collected tolerant;
    const records::ReadResult whole = records::ParseSpeechFile(bytes, tolerant);
    check(whole.records.empty(), "the tolerant reading hands records over, not back", shown);
    if (strict.ok()) {
        check(whole.ok() && tolerant.faults.empty(), "what Open reads has no fault", shown);
        check(tolerant.records == strict.records, "both readings end records alike", shown);
        return;
    }
    if (!whole.ok()) {
        check(whole.status == strict.status && whole.line == strict.line && whole.problem == strict.problem,
              "a refusal of the whole file is Open's", shown);
        return;
    }
    check(!tolerant.faults.empty(), "what Open refuses has a fault", shown);
    check(std::is_sorted(tolerant.faults.begin(), tolerant.faults.end()), "faults in file order", shown);
    check(tolerant.faults.front() <= strict.line, "the first fault no later than Open's", shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz::check;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = QString::fromLatin1(bytes);
    const records::ReadResult result = records::ParseSpeechFile(bytes);
    checkTolerant(bytes, result, shown);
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
