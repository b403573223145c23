#include "records/recoveryjournal.h"

#include "records/filewrite.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {

namespace {

constexpr char Magic[8] = {'C', 'I', 'N', 'D', 'R', 'A', 'L', 'J'};
constexpr qsizetype HeaderSize = sizeof Magic + 4 + 8;
constexpr qsizetype TrailerSize = 4;

// CRC-32C (Castagnoli): the processor's crc32 instruction computes it where
// there is one, so the check is a small part of writing a journal of a full
// store; elsewhere four table look-ups per 32-bit word.
using CrcTables = std::array<std::array<quint32, 256>, 4>;

constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (quint32 i = 0; i < 256; ++i) {
        for (int t = 1; t < 4; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    }
    return tables;
}

constexpr CrcTables crcTables = makeCrcTables();

quint32 crc32cTables(const uchar *p, qsizetype size, quint32 crc)
{
    for (; size >= 4; size -= 4, p += 4) {
        crc ^= quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        crc = crcTables[3][crc & 0xFF] ^ crcTables[2][(crc >> 8) & 0xFF]
              ^ crcTables[1][(crc >> 16) & 0xFF] ^ crcTables[0][crc >> 24];
    }
    for (; size > 0; --size, ++p)
        crc = crcTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CINDRAL_CRC32C_INSTRUCTION
__attribute__((target("sse4.2"))) quint32 crc32cInstruction(const uchar *p, qsizetype size, quint32 crc)
{
    quint64 wide = crc;
    for (; size >= 8; size -= 8, p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    crc = quint32(wide);
    for (; size > 0; --size, ++p)
        crc = __builtin_ia32_crc32qi(crc, *p);
    return crc;
}
#endif

// Writes into a buffer sized for the worst case, through a plain pointer:
// tens of thousands of small appends would cost more than the bytes.
class Writer
{
public:
    explicit Writer(qsizetype capacity) : m_bytes(capacity, Qt::Uninitialized), m_at(m_bytes.data()) {}

    void raw(const void *data, qsizetype size)
    {
        std::memcpy(m_at, data, std::size_t(size));
        m_at += size;
    }
    static int lengthBytes(quint64 field)
    {
        int bytes = 1;
        for (; field >= 0x80; field >>= 7)
            ++bytes;
        return bytes;
    }
    static void putLength(char *at, quint64 field)
    {
        for (; field >= 0x80; field >>= 7)
            *at++ = char(field | 0x80);
        *at = char(field);
    }
    void u8(quint8 value) { *m_at++ = char(value); }
    void u32(quint32 value)
    {
        qToLittleEndian(value, m_at);
        m_at += 4;
    }
    void u64(quint64 value)
    {
        qToLittleEndian(value, m_at);
        m_at += 8;
    }
    // A string's length and form as one variable-length number (seven bits a
    // byte, low first): twice the length, plus one when every unit fits one
    // byte and is stored as one byte (most keys and texts); otherwise the
    // UTF-16 units follow as they are.
    void string(const QString &text)
    {
        const qsizetype length = text.size();
        // constData(), not utf16(): that one copies a string of static data
        // to end it with a null, changing a string the window thread shares.
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        char *header = m_at;
        const quint64 field = quint64(length) << 1;
        m_at += lengthBytes(field);
        char16_t all = 0;
        for (qsizetype i = 0; i < length; ++i) {
            all |= units[i];
            m_at[i] = char(units[i]);
        }
        if (all < 0x100) {
            putLength(header, field | 1);
            m_at += length;
            return;
        }
        putLength(header, field);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            raw(units, length * 2);
        } else {
            for (qsizetype i = 0; i < length; ++i) {
                qToLittleEndian(quint16(units[i]), m_at);
                m_at += 2;
            }
        }
    }
    void profile(const ProfileLabels &labels)
    {
        string(labels.name);
        string(labels.encounter);
        string(labels.boss);
    }

    // All but the records: the windows' fields, the value box, the character.
    void fields(const RecoveryState &state)
    {
        u8(state.addnode ? 1 : 0);
        if (state.addnode) {
            profile(state.addnode->profile);
            u32(quint32(state.addnode->situation));
            u8(state.addnode->windowed ? 1 : 0);
            string(state.addnode->prefix);
            string(state.addnode->count);
        }
        u8(state.editor ? 1 : 0);
        if (state.editor) {
            profile(state.editor->profile);
            string(state.editor->prefix);
            string(state.editor->value);
        }
        u8(state.characterNamed ? 1 : 0);
    }

    char *begin() { return m_bytes.data(); }
    qsizetype size() const { return m_at - m_bytes.constData(); }
    QByteArray take()
    {
        m_bytes.truncate(size());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_at;
};

// Reads the payload; every read checks the room left, so a cut or altered
// journal ends in `failed` rather than in a read past the end.
class Reader
{
public:
    Reader(const char *data, qsizetype size) : m_data(data), m_left(size) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_left == 0; }

    quint8 u8()
    {
        if (!take(1))
            return 0;
        return quint8(m_data[-1]);
    }
    quint32 u32()
    {
        if (!take(4))
            return 0;
        return qFromLittleEndian<quint32>(m_data - 4);
    }
    QString string()
    {
        bool narrow = false;
        quint64 length = 0;
        if (!stringHeader(narrow, length))
            return {};
        if (narrow) {
            const QString text = QString::fromLatin1(m_data, qsizetype(length));
            take(qsizetype(length));
            return text;
        }
        QString text(qsizetype(length), Qt::Uninitialized);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(text.data(), m_data, std::size_t(length) * 2);
        } else {
            for (quint64 i = 0; i < length; ++i)
                text[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(m_data + 2 * i));
        }
        take(qsizetype(length) * 2);
        return text;
    }
    // Passes over a string without making it: a text the log replaces.
    void skipString()
    {
        bool narrow = false;
        quint64 length = 0;
        if (stringHeader(narrow, length))
            take(qsizetype(narrow ? length : length * 2));
    }
    ProfileLabels profile()
    {
        ProfileLabels labels;
        labels.name = string();
        labels.encounter = string();
        labels.boss = string();
        return labels;
    }
    void fields(RecoveryState &state)
    {
        state.addnode.reset();
        state.editor.reset();
        if (u8()) {
            AddnodeFields fields;
            fields.profile = profile();
            fields.situation = int(qint32(u32()));
            fields.windowed = u8() != 0;
            fields.prefix = string();
            fields.count = string();
            state.addnode = fields;
        }
        if (u8()) {
            EditorFields fields;
            fields.profile = profile();
            fields.prefix = string();
            fields.value = string();
            state.editor = fields;
        }
        state.characterNamed = u8() != 0;
    }
    qsizetype left() const { return m_left; }

private:
    bool stringHeader(bool &narrow, quint64 &length)
    {
        quint64 field = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 byte = u8();
            if (m_failed || shift > 35) {
                m_failed = true;
                return false;
            }
            field |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        narrow = field & 1;
        length = field >> 1;
        if (length > quint64(narrow ? m_left : m_left / 2)) {
            m_failed = true;
            return false;
        }
        return true;
    }

    bool take(qsizetype size)
    {
        if (m_failed || size > m_left) {
            m_failed = true;
            return false;
        }
        m_data += size;
        m_left -= size;
        return true;
    }

    const char *m_data;
    qsizetype m_left;
    bool m_failed = false;
};

qsizetype stringsCapacity(const QStringList &strings)
{
    qsizetype size = 0;
    for (const QString &text : strings)
        size += 5 + text.size() * 2;
    return size;
}

qsizetype payloadCapacity(const RecoveryState &state)
{
    qsizetype size = 64 + stringsCapacity(state.keys) + stringsCapacity(state.texts);
    const auto profile = [](const ProfileLabels &labels) {
        return 15 + 2 * (labels.name.size() + labels.encounter.size() + labels.boss.size());
    };
    if (state.addnode) {
        size += 20 + profile(state.addnode->profile) + 2 * (state.addnode->prefix.size() + state.addnode->count.size());
    }
    if (state.editor) {
        size += 12 + profile(state.editor->profile) + 2 * (state.editor->prefix.size() + state.editor->value.size());
    }
    return size;
}

JournalReadResult damaged(const QString &problem)
{
    JournalReadResult result;
    result.status = JournalReadResult::Status::Damaged;
    result.problem = problem;
    return result;
}

constexpr quint8 EntrySetText = quint8(RecordChange::Kind::SetText);
constexpr quint8 EntryInsert = quint8(RecordChange::Kind::Insert);
constexpr quint8 EntryRemove = quint8(RecordChange::Kind::Remove);
constexpr quint8 EntryFields = 4;
constexpr qsizetype EntryHeaderSize = 1 + 4;

// Applies one checked log entry; false when it does not fit the state.
bool applyEntry(quint8 kind, const char *body, qsizetype size, RecoveryState &state)
{
    Reader in(body, size);
    const qsizetype count = state.keys.size();
    switch (kind) {
    case EntrySetText: {
        const quint32 row = in.u32();
        QString text = in.string();
        if (in.failed() || row >= count)
            return false;
        state.texts[row] = std::move(text);
        break;
    }
    case EntryInsert: {
        const quint32 row = in.u32();
        const quint32 rows = in.u32();
        // Each row takes at least two bytes, so a wild count fails before it allocates.
        if (in.failed() || row > count || qsizetype(rows) > in.left() / 2)
            return false;
        QStringList keys;
        QStringList texts;
        keys.reserve(rows);
        texts.reserve(rows);
        for (quint32 i = 0; i < rows && !in.failed(); ++i) {
            keys.append(in.string());
            texts.append(in.string());
        }
        if (in.failed())
            return false;
        state.keys.insert(row, rows, QString());
        state.texts.insert(row, rows, QString());
        for (quint32 i = 0; i < rows; ++i) {
            state.keys[row + i] = std::move(keys[i]);
            state.texts[row + i] = std::move(texts[i]);
        }
        break;
    }
    case EntryRemove: {
        const quint32 row = in.u32();
        const quint32 rows = in.u32();
        if (in.failed() || row > count || rows > count - row)
            return false;
        state.keys.remove(row, rows);
        state.texts.remove(row, rows);
        break;
    }
    default:
        in.fields(state);
        break;
    }
    return !in.failed() && in.atEnd();
}

} // namespace

bool RecoveryState::holdsWork() const
{
    return !keys.isEmpty() || (editor && !editor->value.isEmpty());
}

void RecordSnapshot::take(const SpeechDictionary &store, RecoveryState &state, std::vector<RecordChange> *changes)
{
    // A string still shared with the snapshot cannot have changed in place,
    // so the same characters at the same place are the same text.
    const auto same = [](const QString &kept, const QString &now) {
        return kept.constData() == now.constData() && kept.size() == now.size();
    };
    const auto refresh = [&same](QString &kept, const QString &now) {
        if (!same(kept, now))
            kept = now;
    };
    const int count = store.Count();
    if (changes) {
        // The rows that kept their keys at the start and at the end; whatever
        // lies between them was removed and inserted (one record in the
        // usual case: a removal, its undo, a batch added at the end).
        const int before = int(m_keys.size());
        const int common = std::min(before, count);
        int head = 0;
        while (head < common && same(m_keys[head], store.keyAt(head)))
            ++head;
        int tail = 0;
        while (tail < common - head && same(m_keys[before - 1 - tail], store.keyAt(count - 1 - tail)))
            ++tail;
        const auto textAt = [&](int oldRow, int row) {
            if (!same(m_texts[oldRow], store.itemAt(row)))
                changes->push_back({RecordChange::Kind::SetText, row, 0, {}, {store.itemAt(row)}});
        };
        for (int row = 0; row < head; ++row)
            textAt(row, row);
        if (before - tail > head)
            changes->push_back({RecordChange::Kind::Remove, head, before - tail - head, {}, {}});
        if (count - tail > head) {
            RecordChange inserted{RecordChange::Kind::Insert, head, 0, {}, {}};
            inserted.keys.reserve(count - tail - head);
            inserted.texts.reserve(count - tail - head);
            for (int row = head; row < count - tail; ++row) {
                inserted.keys.append(store.keyAt(row));
                inserted.texts.append(store.itemAt(row));
            }
            changes->push_back(std::move(inserted));
        }
        for (int row = count - tail; row < count; ++row)
            textAt(row - count + before, row);
    }
    m_keys.resize(count);
    m_texts.resize(count);
    QString *key = m_keys.data();
    QString *text = m_texts.data();
    for (int i = 0; i < count; ++i) {
        refresh(key[i], store.keyAt(i));
        refresh(text[i], store.itemAt(i));
    }
    state.keys = m_keys;
    state.texts = m_texts;
}

quint32 Crc32(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
#ifdef CINDRAL_CRC32C_INSTRUCTION
    static const bool haveInstruction = __builtin_cpu_supports("sse4.2");
    if (haveInstruction)
        return ~crc32cInstruction(p, size, 0xFFFFFFFFu);
#endif
    return ~crc32cTables(p, size, 0xFFFFFFFFu);
}

QByteArray EncodeJournal(const RecoveryState &state)
{
    Writer out(HeaderSize + payloadCapacity(state) + TrailerSize);
    out.raw(Magic, sizeof Magic);
    out.u32(JournalVersion);
    out.u64(0); // the payload size, filled in below

    const qsizetype count = std::min(state.keys.size(), state.texts.size());
    out.u32(quint32(count));
    for (qsizetype i = 0; i < count; ++i) {
        out.string(state.keys[i]);
        out.string(state.texts[i]);
    }
    out.fields(state);

    qToLittleEndian(quint64(out.size() - HeaderSize), out.begin() + sizeof Magic + 4);
    out.u32(Crc32(out.begin(), out.size()));
    return out.take();
}

JournalReadResult DecodeJournal(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize + TrailerSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return damaged(u"not a recovery journal"_qs);
    const quint32 version = qFromLittleEndian<quint32>(bytes.constData() + sizeof Magic);
    if (version > JournalVersion) {
        JournalReadResult result;
        result.status = JournalReadResult::Status::NewerVersion;
        result.problem = u"written in format %1 by a later version of the program"_qs.arg(version);
        return result;
    }
    if (version == 0)
        return damaged(u"unknown format 0"_qs);
    // Format 1 is a snapshot alone; from format 2 a log may follow it.
    const quint64 payloadSize = qFromLittleEndian<quint64>(bytes.constData() + sizeof Magic + 4);
    const quint64 room = quint64(bytes.size() - HeaderSize - TrailerSize);
    if (version == 1 ? payloadSize != room : payloadSize > room)
        return damaged(u"cut short or lengthened"_qs);
    const qsizetype checked = HeaderSize + qsizetype(payloadSize);
    if (Crc32(bytes.constData(), checked) != qFromLittleEndian<quint32>(bytes.constData() + checked))
        return damaged(u"the checksum does not match"_qs);

    // The log's entries, checked before anything is made of them.
    struct Entry
    {
        quint8 kind;
        const char *body;
        qsizetype size;
    };
    std::vector<Entry> log;
    qsizetype at = checked + TrailerSize;
    while (at < bytes.size()) {
        const char *entry = bytes.constData() + at;
        const qsizetype left = bytes.size() - at;
        const quint8 kind = quint8(entry[0]);
        if (kind < EntrySetText || kind > EntryFields)
            return damaged(u"a change in its log is not one the program writes"_qs);
        // A write that was cut off: what came before it is the last state written whole.
        if (left < EntryHeaderSize)
            break;
        const quint32 bodySize = qFromLittleEndian<quint32>(entry + 1);
        if (quint64(bodySize) + EntryHeaderSize + TrailerSize > quint64(left))
            break;
        const qsizetype framed = EntryHeaderSize + qsizetype(bodySize);
        if (Crc32(entry, framed) != qFromLittleEndian<quint32>(entry + framed))
            return damaged(u"a change in its log fails its checksum"_qs);
        log.push_back({kind, entry + EntryHeaderSize, qsizetype(bodySize)});
        at += framed + TrailerSize;
    }

    Reader in(bytes.constData() + HeaderSize, qsizetype(payloadSize));
    JournalReadResult result;
    RecoveryState &state = result.state;
    const quint32 count = in.u32();
    // Each record takes at least two bytes, so a wild count fails before it allocates.
    if (qsizetype(count) > qsizetype(payloadSize) / 2)
        return damaged(u"the record count does not fit the journal"_qs);
    const auto notFitting = [] { return damaged(u"a change in its log does not fit the records"_qs); };

    // A log of stored texts alone (the usual one) leaves every row where it
    // is: only the last text set at a row is made, the others are checked.
    const bool textsOnly = std::all_of(log.begin(), log.end(), [](const Entry &entry) {
        return entry.kind == EntrySetText || entry.kind == EntryFields;
    });
    std::vector<qsizetype> lastSet;
    if (textsOnly) {
        lastSet.assign(count, -1);
        for (qsizetype i = 0; i < qsizetype(log.size()); ++i) {
            if (log[i].kind != EntrySetText)
                continue;
            const quint32 row = log[i].size >= 4 ? qFromLittleEndian<quint32>(log[i].body) : count;
            if (row >= count)
                return notFitting();
            lastSet[row] = i;
        }
    }
    state.keys.reserve(count);
    state.texts.reserve(count);
    for (quint32 i = 0; i < count && !in.failed(); ++i) {
        state.keys.append(in.string());
        if (textsOnly && lastSet[i] >= 0) {
            in.skipString();
            state.texts.append(QString());
        } else {
            state.texts.append(in.string());
        }
    }
    in.fields(state);
    if (in.failed() || !in.atEnd())
        return damaged(u"its contents do not fit together"_qs);

    for (qsizetype i = 0; i < qsizetype(log.size()); ++i) {
        const Entry &entry = log[i];
        if (textsOnly && entry.kind == EntrySetText && lastSet[qFromLittleEndian<quint32>(entry.body)] != i) {
            Reader replaced(entry.body, entry.size);
            replaced.u32();
            replaced.skipString();
            if (replaced.failed() || !replaced.atEnd())
                return notFitting();
            continue;
        }
        if (!applyEntry(entry.kind, entry.body, entry.size, state))
            return notFitting();
    }
    return result;
}

JournalReadResult ReadJournal(const QString &path)
{
    const auto refused = [](JournalReadResult::Status status, const QString &problem) {
        JournalReadResult result;
        result.status = status;
        result.problem = problem;
        return result;
    };
    // Opened without waiting and looked at through the open file: a pipe
    // would wait for a writer, a device may never end, and a check of the
    // name before opening can be outrun by a swap.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(JournalReadResult::Status::ReadFailed, qt_error_string(errno));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return refused(JournalReadResult::Status::ReadFailed, qt_error_string(errno));
    // A folder is left alone, as a file that cannot be read; a device, a pipe
    // or a socket is nothing a program writes as its journal.
    if (S_ISDIR(info.st_mode))
        return refused(JournalReadResult::Status::ReadFailed, u"it is a folder, not a file"_qs);
    if (!S_ISREG(info.st_mode))
        return refused(JournalReadResult::Status::NotAFile, u"it is a device, a pipe or a socket, not a file"_qs);
    const QString tooLarge = u"it is larger than %1 MiB, more than a journal holds"_qs.arg(
            MaxJournalBytes / (1024 * 1024));
    if (info.st_size > MaxJournalBytes)
        return refused(JournalReadResult::Status::TooLarge, tooLarge);

    // The file may grow while it is read: never more than the limit and one byte.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > MaxJournalBytes)
                return refused(JournalReadResult::Status::TooLarge, tooLarge);
            bytes.resize(std::min<qsizetype>(total * 2, MaxJournalBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, std::size_t(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return refused(JournalReadResult::Status::ReadFailed, qt_error_string(errno));
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return DecodeJournal(bytes);
}

JournalWriteResult WriteJournal(const RecoveryState &state, const QString &path)
{
    if (const std::optional<QString> failure = WriteWholeFile(path, EncodeJournal(state)))
        return {false, *failure, true};
    return {true, {}, true};
}

namespace {

// One entry, framed: its kind, its body's size, the body and the checksum.
void appendEntry(QByteArray &log, quint8 kind, qsizetype capacity, const std::function<void(Writer &)> &body)
{
    Writer out(EntryHeaderSize + capacity + TrailerSize);
    out.u8(kind);
    out.u32(0);
    body(out);
    qToLittleEndian(quint32(out.size() - EntryHeaderSize), out.begin() + 1);
    out.u32(Crc32(out.begin(), out.size()));
    log += out.take();
}

// The update's entries, and what they add to the cost of reading the journal
// back: their bytes, and the rows an insertion or removal moves.
QByteArray encodeEntries(const JournalUpdate &update, qint64 &cost)
{
    QByteArray log;
    const qsizetype rows = update.state.keys.size();
    for (const RecordChange &change : update.changes) {
        switch (change.kind) {
        case RecordChange::Kind::SetText:
            appendEntry(log, EntrySetText, 4 + stringsCapacity(change.texts), [&change](Writer &out) {
                out.u32(quint32(change.row));
                out.string(change.texts.value(0));
            });
            break;
        case RecordChange::Kind::Insert:
            appendEntry(log, EntryInsert, 8 + stringsCapacity(change.keys) + stringsCapacity(change.texts),
                        [&change](Writer &out) {
                            out.u32(quint32(change.row));
                            out.u32(quint32(change.keys.size()));
                            for (qsizetype i = 0; i < change.keys.size(); ++i) {
                                out.string(change.keys[i]);
                                out.string(change.texts.value(i));
                            }
                        });
            cost += 4 * (rows - change.row);
            break;
        case RecordChange::Kind::Remove:
            appendEntry(log, EntryRemove, 8, [&change](Writer &out) {
                out.u32(quint32(change.row));
                out.u32(quint32(change.count));
            });
            cost += 4 * (rows - change.row);
            break;
        }
    }
    if (update.fieldsChanged) {
        RecoveryState fields = update.state;
        fields.keys.clear();
        fields.texts.clear();
        appendEntry(log, EntryFields, payloadCapacity(fields), [&update](Writer &out) { out.fields(update.state); });
    }
    cost += log.size();
    return log;
}

// Appends `entries` to the journal at `path`, which must still be the file of
// `size` bytes that the last write left; durable when it returns true. A
// failed append is cut off again, so that nothing half written stays ahead
// of a later entry.
bool appendToJournal(const QString &path, qint64 size, const QByteArray &entries)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != size)
        return false;
    qsizetype done = 0;
    while (done < entries.size()) {
        const ssize_t written = ::write(fd, entries.constData() + done, std::size_t(entries.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    if (done == entries.size() && ::fdatasync(fd) == 0)
        return true;
    [[maybe_unused]] const int cut = ::ftruncate(fd, off_t(size));
    return false;
}

bool sameFields(const RecoveryState &a, const RecoveryState &b)
{
    return a.addnode == b.addnode && a.editor == b.editor && a.characterNamed == b.characterNamed;
}

} // namespace

JournalUpdate JournalLog::update(const SpeechDictionary &store, RecoveryState fields)
{
    JournalUpdate update;
    update.state = std::move(fields);
    update.whole = !m_onDisk;
    m_records.take(store, update.state, update.whole ? nullptr : &update.changes);
    update.fieldsChanged = !m_fields || !sameFields(*m_fields, update.state);
    if (update.fieldsChanged) {
        m_fields = RecoveryState{{}, {}, update.state.addnode, update.state.editor, update.state.characterNamed};
    }
    return update;
}

JournalWriteResult JournalLog::write(const JournalUpdate &update, const QString &path)
{
    if (m_onDisk && !update.whole) {
        qint64 cost = 0;
        const QByteArray entries = encodeEntries(update, cost);
        if (entries.isEmpty())
            return {};
        if (m_logCost + cost <= std::max(m_snapshotSize / 2, MinLogBound)
            && appendToJournal(path, m_fileSize, entries)) {
            m_fileSize += entries.size();
            m_logCost += cost;
            return {};
        }
    }
    const QByteArray bytes = EncodeJournal(update.state);
    if (const std::optional<QString> failure = WriteWholeFile(path, bytes)) {
        forget();
        return {false, *failure, true};
    }
    m_onDisk = true;
    m_fileSize = m_snapshotSize = bytes.size();
    m_logCost = 0;
    return {true, {}, true};
}

void JournalLog::forget()
{
    m_onDisk = false;
    m_fields.reset();
}

} // namespace records
