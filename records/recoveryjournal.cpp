#include "recoveryjournal.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <array>
#include <cstring>

namespace records {

namespace {

constexpr char Magic[8] = {'C', 'I', 'N', 'D', 'R', 'A', 'L', 'J'};
constexpr qsizetype HeaderSize = sizeof Magic + 4 + 8;
constexpr qsizetype TrailerSize = 4;

// Slicing by four: four table look-ups per 32-bit word keep the check a small
// part of writing a journal of a full store.
using CrcTables = std::array<std::array<quint32, 256>, 4>;

constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (quint32 i = 0; i < 256; ++i) {
        for (int t = 1; t < 4; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    }
    return tables;
}

constexpr CrcTables crcTables = makeCrcTables();

class Writer
{
public:
    explicit Writer(qsizetype capacity) { m_bytes.reserve(capacity); }

    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u32(quint32 value)
    {
        const quint32 le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char *>(&le), 4);
    }
    void u64(quint64 value)
    {
        const quint64 le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char *>(&le), 8);
    }
    void string(const QString &text)
    {
        u32(quint32(text.size()));
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            m_bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        } else {
            for (QChar c : text) {
                const quint16 le = qToLittleEndian(c.unicode());
                m_bytes.append(reinterpret_cast<const char *>(&le), 2);
            }
        }
    }
    void profile(const ProfileLabels &labels)
    {
        string(labels.name);
        string(labels.encounter);
        string(labels.boss);
    }

    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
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
        const quint32 length = u32();
        if (m_failed || qsizetype(length) > m_left / 2) {
            m_failed = true;
            return {};
        }
        QString text(qsizetype(length), Qt::Uninitialized);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(text.data(), m_data, std::size_t(length) * 2);
        } else {
            for (quint32 i = 0; i < length; ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(m_data + 2 * i));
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
        size += 4 + key.size() * 2;
    for (const QString &text : state.texts)
        size += 4 + text.size() * 2;
    if (state.editor)
        size += state.editor->value.size() * 2 + 256;
    return size + 512;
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

quint32 Crc32(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    quint32 crc = 0xFFFFFFFFu;
    for (; size >= 4; size -= 4, p += 4) {
        crc ^= quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        crc = crcTables[3][crc & 0xFF] ^ crcTables[2][(crc >> 8) & 0xFF]
              ^ crcTables[1][(crc >> 16) & 0xFF] ^ crcTables[0][crc >> 24];
    }
    for (; size > 0; --size, ++p)
        crc = crcTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray EncodeJournal(const RecoveryState &state)
{
    Writer out(HeaderSize + payloadCapacity(state) + TrailerSize);
    out.bytes().append(Magic, sizeof Magic);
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

    QByteArray &bytes = out.bytes();
    const quint64 payloadSize = qToLittleEndian(quint64(bytes.size() - HeaderSize));
    std::memcpy(bytes.data() + sizeof Magic + 4, &payloadSize, 8);
    out.u32(Crc32(bytes.constData(), bytes.size()));
    return std::move(bytes);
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
    // Each record takes at least eight bytes, so a wild count fails before it allocates.
    if (qsizetype(count) > qsizetype(payloadSize) / 8)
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
    if (in.failed() || !in.atEnd())
        return damaged(u"its contents do not fit together"_qs);
    return result;
}

JournalReadResult ReadJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        JournalReadResult result;
        result.status = JournalReadResult::Status::ReadFailed;
        result.problem = file.errorString();
        return result;
    }
    return DecodeJournal(file.readAll());
}

JournalWriteResult WriteJournal(const RecoveryState &state, const QString &path)
{
    const QByteArray bytes = EncodeJournal(state);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {};
}

} // namespace records
