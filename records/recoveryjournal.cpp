#include "records/recoveryjournal.h"

#include "records/filewrite.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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
        const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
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
        quint64 field = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 byte = u8();
            if (m_failed || shift > 35) {
                m_failed = true;
                return {};
            }
            field |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        const bool narrow = field & 1;
        const quint64 length = field >> 1;
        if (length > quint64(narrow ? m_left : m_left / 2)) {
            m_failed = true;
            return {};
        }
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
    ProfileLabels profile()
    {
        ProfileLabels labels;
        labels.name = string();
        labels.encounter = string();
        labels.boss = string();
        return labels;
    }

private:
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

qsizetype payloadCapacity(const RecoveryState &state)
{
    qsizetype size = 64;
    for (const QString &key : state.keys)
        size += 5 + key.size() * 2;
    for (const QString &text : state.texts)
        size += 5 + text.size() * 2;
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

} // namespace

bool RecoveryState::holdsWork() const
{
    return !keys.isEmpty() || (editor && !editor->value.isEmpty());
}

void RecordSnapshot::take(const SpeechDictionary &store, RecoveryState &state)
{
    // A string still shared with the snapshot cannot have changed in place,
    // so the same characters at the same place are the same text.
    const auto refresh = [](QString &kept, const QString &now) {
        if (kept.constData() != now.constData() || kept.size() != now.size())
            kept = now;
    };
    const int count = store.Count();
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
    out.u8(state.addnode ? 1 : 0);
    if (state.addnode) {
        out.profile(state.addnode->profile);
        out.u32(quint32(state.addnode->situation));
        out.u8(state.addnode->windowed ? 1 : 0);
        out.string(state.addnode->prefix);
        out.string(state.addnode->count);
    }
    out.u8(state.editor ? 1 : 0);
    if (state.editor) {
        out.profile(state.editor->profile);
        out.string(state.editor->prefix);
        out.string(state.editor->value);
    }
    out.u8(state.characterNamed ? 1 : 0);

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
    const quint64 payloadSize = qFromLittleEndian<quint64>(bytes.constData() + sizeof Magic + 4);
    if (payloadSize != quint64(bytes.size() - HeaderSize - TrailerSize))
        return damaged(u"cut short or lengthened"_qs);
    const qsizetype checked = bytes.size() - TrailerSize;
    if (Crc32(bytes.constData(), checked) != qFromLittleEndian<quint32>(bytes.constData() + checked))
        return damaged(u"the checksum does not match"_qs);

    Reader in(bytes.constData() + HeaderSize, qsizetype(payloadSize));
    JournalReadResult result;
    RecoveryState &state = result.state;
    const quint32 count = in.u32();
    // Each record takes at least two bytes, so a wild count fails before it allocates.
    if (qsizetype(count) > qsizetype(payloadSize) / 2)
        return damaged(u"the record count does not fit the journal"_qs);
    state.keys.reserve(count);
    state.texts.reserve(count);
    for (quint32 i = 0; i < count && !in.failed(); ++i) {
        state.keys.append(in.string());
        state.texts.append(in.string());
    }
    if (in.u8()) {
        AddnodeFields fields;
        fields.profile = in.profile();
        fields.situation = int(qint32(in.u32()));
        fields.windowed = in.u8() != 0;
        fields.prefix = in.string();
        fields.count = in.string();
        state.addnode = fields;
    }
    if (in.u8()) {
        EditorFields fields;
        fields.profile = in.profile();
        fields.prefix = in.string();
        fields.value = in.string();
        state.editor = fields;
    }
    state.characterNamed = in.u8() != 0;
    if (in.failed() || !in.atEnd())
        return damaged(u"its contents do not fit together"_qs);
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
        return {false, *failure};
    return {};
}

} // namespace records
