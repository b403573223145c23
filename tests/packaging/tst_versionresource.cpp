// The Windows version resource, compiled here with the MinGW resource compiler:
// the icon it names resolves from the include path, and the fixed and string
// entries of the version block hold the values of version/version.h, so the
// two cannot drift apart.
#include "packagingtest.h"
#include "resources/version/version.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The cross resource compiler used to build the .rc. It is also passed to the main macro below.
const QString windres = u"x86_64-w64-mingw32-windres"_s;

// One resource of a .res file; ordinals are written "#<n>".
struct Resource
{
    // Holds "#<n>" for a numeric ordinal, otherwise the UTF-16 name read from the header.
    QString type;
    QString name;
    quint16 language = 0;
    // Only the payload: dataSize bytes that start headerSize bytes after the entry's start.
    QByteArray data;
};

// One node of a VS_VERSIONINFO tree: key, value, children.
struct VersionNode
{
    QString key;
    // True when the node's type word is 1.
    bool isText = false;
    // For a text node this holds UTF-16 units, so its byte size is twice the stored value length.
    // Otherwise it holds raw bytes, such as the 52-byte fixed info.
    QByteArray value;
    QList<VersionNode> children;

    // A linear search that returns the first child with a matching key. The pointer stays valid
    // only while children is left unchanged.
    const VersionNode *child(const QString &childKey) const
    {
        for (const VersionNode &node : children) {
            if (node.key == childKey)
                return &node;
        }
        return nullptr;
    }
    QString text() const
    {
        const QString all = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.constData()),
                                               value.size() / 2);
        // Cuts at the first NUL unit. If there is none, indexOf gives -1 and left(-1) keeps the
        // whole string.
        return all.left(all.indexOf(QChar(0)));
    }
};

// A bounds-checked little-endian cursor over [begin, end) of a byte array it only references, so
// that array must outlive the Reader. Failure is sticky: once m_ok is false every read returns
// zero or empty, so callers check ok() once after a run of reads.
class Reader
{
public:
    Reader(const QByteArray &bytes, qsizetype begin, qsizetype end) : m_bytes(bytes), m_pos(begin), m_end(end) { }

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    // The position moves even past end, but such a move marks the reader failed.
    void seek(qsizetype pos) { m_ok = m_ok && pos <= m_end; m_pos = pos; }
    // Padding to the next 32-bit boundary; a last entry may end without it.
    void alignFrom(qsizetype origin) { seek(qMin(m_end, origin + ((m_pos - origin + 3) & ~qsizetype(3)))); }

    quint16 word() { return number<quint16>(); }
    quint32 dword() { return number<quint32>(); }

    // Rejects negative sizes and reads that would cross m_end. On failure nothing is consumed.
    QByteArray bytes(qsizetype size)
    {
        if (!m_ok || size < 0 || m_pos + size > m_end) {
            m_ok = false;
            return {};
        }
        const QByteArray result = m_bytes.mid(m_pos, size);
        m_pos += size;
        return result;
    }

    // Reads UTF-16 units up to a NUL terminator. If the range runs out first, it returns what it
    // has collected and ok() turns false.
    QString string()
    {
        QString result;
        for (quint16 unit = word(); m_ok && unit != 0; unit = word())
            result += QChar(unit);
        return result;
    }

    // A resource type or name: an ordinal after 0xFFFF, else a string.
    QString id()
    {
        // Peeks without consuming. Only a 0xFFFF marker that fits in range selects the ordinal
        // form: the bytes FF FF 10 00 give "#16".
        if (m_pos + 2 <= m_end && qFromLittleEndian<quint16>(m_bytes.constData() + m_pos) == 0xFFFF) {
            word();
            return u'#' + QString::number(word());
        }
        return string();
    }

private:
    template<typename T>
    T number()
    {
        const QByteArray raw = bytes(sizeof(T));
        // A failed read yields T(0), so a caller that reads several fields in a row sees only
        // zeros after an overrun.
        return m_ok ? qFromLittleEndian<T>(raw.constData()) : T(0);
    }

    const QByteArray &m_bytes;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_ok = true;
};

// Walks the .res entries one after another. Each header holds the data and header sizes, type and
// name, padding, data version, memory flags and language. Any overrun anywhere makes the whole
// result nullopt.
std::optional<QList<Resource>> parseResFile(const QByteArray &bytes)
{
    QList<Resource> resources;
    Reader reader(bytes, 0, bytes.size());
    while (reader.ok() && reader.pos() < bytes.size()) {
        const qsizetype start = reader.pos();
        const quint32 dataSize = reader.dword();
        const quint32 headerSize = reader.dword();
        Resource resource;
        resource.type = reader.id();
        resource.name = reader.id();
        // Entries are 4-byte aligned relative to their own start. A name ending at offset 5
        // continues at 8, because (5 + 3) & ~3 = 8.
        reader.alignFrom(start);
        reader.dword(); // data version
        reader.word(); // memory flags
        resource.language = reader.word();
        // Jumping to start + headerSize skips any header fields after the language without parsing
        // them.
        reader.seek(start + headerSize);
        resource.data = reader.bytes(dataSize);
        // Padding after the data puts the next entry on a 4-byte boundary. alignFrom clamps to the
        // end, so the file's last entry may omit it.
        reader.alignFrom(start);
        // The file opens with an empty entry that only marks it as 32-bit.
        if (dataSize != 0)
            resources << resource;
    }
    if (!reader.ok())
        return std::nullopt;
    return resources;
}

// A node is a length word, a value-length word and a type word, then a NUL-terminated key,
// padding, the value, padding and child nodes. limit is the end of the parent, so a child cannot
// claim bytes past it.
std::optional<VersionNode> parseVersionNode(const QByteArray &bytes, qsizetype start, qsizetype limit)
{
    Reader header(bytes, start, limit);
    const quint16 length = header.word();
    const quint16 valueLength = header.word();
    const quint16 type = header.word();
    const qsizetype end = start + length;
    // A length of at least 6 means every child advances the parent's loop, and end > limit rejects
    // a node that overruns its parent.
    if (!header.ok() || length < 6 || end > limit)
        return std::nullopt;

    // The second reader is bounded by the node's own end, so its key, value and children cannot
    // read into the sibling that follows.
    Reader reader(bytes, header.pos(), end);
    VersionNode node;
    node.isText = type == 1;
    node.key = reader.string();
    reader.alignFrom(start);
    node.value = reader.bytes(node.isText ? 2 * valueLength : valueLength);
    reader.alignFrom(start);
    while (reader.ok() && reader.pos() < end) {
        const auto child = parseVersionNode(bytes, reader.pos(), end);
        if (!child)
            return std::nullopt;
        // The cursor advances by the child's own length word. The child parsed without error, so
        // those two bytes lie inside the range.
        reader.seek(reader.pos() + qFromLittleEndian<quint16>(bytes.constData() + reader.pos()));
        reader.alignFrom(start);
        node.children << *child;
    }
    if (!reader.ok())
        return std::nullopt;
    return node;
}

} // namespace

// initTestCase compiles and parses the resource once. Every other slot only inspects m_resources
// or the m_version tree, and each of those slots relies on initTestCase having passed.
class TestVersionResource final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixedInfo_data();
    void fixedInfo();
    void oneStringTableInUsEnglishUnicode();
    void strings_data();
    void strings();
    void noOtherStrings();
    void translation();
    void programIcon();

private:
    // Returns the single table under StringFileInfo, or null when that block is absent or holds
    // zero or several tables.
    const VersionNode *stringTable() const;

    QList<Resource> m_resources;
    VersionNode m_version;
};

void TestVersionResource::initTestCase()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString rcDir = QStringLiteral(CINDRAL_SOURCE_DIR "/resources/version");
    // Run from an empty folder: the icon must resolve through the include path,
    // as it does for the resource compiler of a Windows build.
    const auto compile = Packaging::run(
            windres,
            { u"--preprocessor="_s + QStringLiteral(CINDRAL_CXX_COMPILER), u"--preprocessor-arg=-E"_s,
              u"--preprocessor-arg=-xc"_s, u"--preprocessor-arg=-DRC_INVOKED"_s,
              u"--include-dir="_s + rcDir, u"--include-dir="_s + QStringLiteral(CINDRAL_WINVER_DIR),
              u"-O"_s, u"res"_s, rcDir + u"/cindral_ruzeva102.rc"_s, work.filePath(u"version.res"_s) },
            work.path());
    QVERIFY2(compile.finished && compile.exitCode == 0, qPrintable(Packaging::describe(compile)));

    QFile res(work.filePath(u"version.res"_s));
    QVERIFY(res.open(QIODevice::ReadOnly));
    const auto resources = parseResFile(res.readAll());
    QVERIFY2(resources, "the .res file is malformed");
    m_resources = *resources;

    const auto version = std::find_if(m_resources.cbegin(), m_resources.cend(), [](const Resource &r) {
        return r.type == u"#16"_s && r.name == u"#1"_s;
    });
    QVERIFY2(version != m_resources.cend(), "no version resource (type 16, id 1)");
    // The resource's whole payload is one root node, so its limit is the payload size.
    const auto tree = parseVersionNode(version->data, 0, version->data.size());
    QVERIFY2(tree, "the version resource is malformed");
    m_version = *tree;
    QCOMPARE(m_version.key, u"VS_VERSION_INFO"_s);
}

const VersionNode *TestVersionResource::stringTable() const
{
    const VersionNode *info = m_version.child(u"StringFileInfo"_s);
    return info && info->children.size() == 1 ? &info->children.first() : nullptr;
}

void TestVersionResource::fixedInfo_data()
{
    const QList<int> v = Packaging::versionNumbers(ApplicationVersion);
    QCOMPARE(v.size(), 4);
    const quint32 versionHigh = quint32(v[0]) << 16 | quint32(v[1]);
    const quint32 versionLow = quint32(v[2]) << 16 | quint32(v[3]);

    // Offsets into VS_FIXEDFILEINFO.
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("value");
    // These offsets follow the 13 dwords of VS_FIXEDFILEINFO. The signature is at 0 and the struct
    // version at 4, which is not checked.
    QTest::newRow("signature") << 0 << 0xFEEF04BDu;
    QTest::newRow("file version, high: 1.0") << 8 << versionHigh;
    QTest::newRow("file version, low: 0.1") << 12 << versionLow;
    QTest::newRow("product version, high: 1.0") << 16 << versionHigh;
    QTest::newRow("product version, low: 0.1") << 20 << versionLow;
    QTest::newRow("flags mask") << 24 << 0x3Fu;
    QTest::newRow("flags: none") << 28 << 0u;
    QTest::newRow("os: 32-bit Windows NT") << 32 << 0x40004u;
    QTest::newRow("type: application") << 36 << 1u;
    QTest::newRow("subtype: none") << 40 << 0u;
}

void TestVersionResource::fixedInfo()
{
    QFETCH(int, offset);
    QFETCH(quint32, value);
    QVERIFY(!m_version.isText);
    // 52 bytes is the 13 dwords of VS_FIXEDFILEINFO. This size check also keeps every offset up to
    // 40, plus four bytes, inside the value.
    QCOMPARE(m_version.value.size(), 52);
    QCOMPARE(qFromLittleEndian<quint32>(m_version.value.constData() + offset), value);
}

void TestVersionResource::oneStringTableInUsEnglishUnicode()
{
    const VersionNode *table = stringTable();
    QVERIFY(table);
    // The key is the language and code page in hex. It must agree with the Translation pair
    // checked in translation().
    QCOMPARE(table->key, u"040904b0"_s);
}

void TestVersionResource::strings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("FileVersion") << u"FileVersion"_s << QString(ApplicationVersion);
    QTest::newRow("ProductVersion") << u"ProductVersion"_s << QString(ApplicationVersion);
    QTest::newRow("Comments") << u"Comments"_s << QString(ProductComments);
    QTest::newRow("FileDescription") << u"FileDescription"_s << QString(ProductDescription);
    QTest::newRow("ProductName") << u"ProductName"_s << QString(ProductName);
    QTest::newRow("InternalName") << u"InternalName"_s << QStringLiteral(CINDRAL_PROGRAM_NAME);
    QTest::newRow("OriginalFilename") << u"OriginalFilename"_s << QStringLiteral(CINDRAL_PROGRAM_NAME ".exe");
    QTest::newRow("CompanyName") << u"CompanyName"_s << QString(OrganizationName);
    QTest::newRow("LegalCopyright") << u"LegalCopyright"_s << u"Copyright (C) 2001-2026 "_s + OrganizationName;
}

void TestVersionResource::strings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const VersionNode *table = stringTable();
    QVERIFY(table);
    const VersionNode *entry = table->child(key);
    QVERIFY2(entry, qPrintable(key));
    QVERIFY(entry->isText);
    // isText is checked first because text() decodes the value as UTF-16, which is meaningless for
    // a binary value.
    QCOMPARE(entry->text(), value);
}

void TestVersionResource::noOtherStrings()
{
    const VersionNode *table = stringTable();
    QVERIFY(table);
    QStringList keys;
    for (const VersionNode &entry : table->children)
        keys << entry.key;
    // Sorting makes the check independent of the order in the .rc, and a duplicated key would
    // still show up as an extra entry.
    keys.sort();
    QCOMPARE(keys,
             (QStringList{ u"Comments"_s, u"CompanyName"_s, u"FileDescription"_s, u"FileVersion"_s,
                           u"InternalName"_s, u"LegalCopyright"_s, u"OriginalFilename"_s, u"ProductName"_s,
                           u"ProductVersion"_s }));
}

void TestVersionResource::translation()
{
    const VersionNode *info = m_version.child(u"VarFileInfo"_s);
    QVERIFY(info);
    const VersionNode *translation = info->child(u"Translation"_s);
    QVERIFY(translation);
    // The value is one pair of 16-bit words, language then code page. Written in hex, 0x0409 and
    // 1200 (0x04b0) are the two halves of the string table key "040904b0".
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(qFromLittleEndian<quint16>(translation->value.constData()), quint16(0x0409));
    QCOMPARE(qFromLittleEndian<quint16>(translation->value.constData() + 2), quint16(1200));
}

void TestVersionResource::programIcon()
{
    // RT_GROUP_ICON lists the images; each is its own RT_ICON resource.
    const auto group = std::find_if(m_resources.cbegin(), m_resources.cend(),
                                    [](const Resource &r) { return r.type == u"#14"_s; });
    QVERIFY2(group != m_resources.cend(), "no icon group");
    const QByteArray &directory = group->data;
    // The group directory starts with a 6-byte header whose count word is at offset 4, followed by
    // exactly count entries of 14 bytes each.
    QVERIFY(directory.size() >= 6);
    const int count = qFromLittleEndian<quint16>(directory.constData() + 4);
    QCOMPARE(directory.size(), 6 + 14 * count);

    QStringList images;
    for (int i = 0; i < count; ++i) {
        const char *entry = directory.constData() + 6 + 14 * i;
        // A width byte of 0 stands for 256 pixels. The bit count is at offset 6 of the entry and
        // the image's resource id at offset 12.
        const int width = quint8(entry[0]) ? quint8(entry[0]) : 256;
        const int bits = qFromLittleEndian<quint16>(entry + 6);
        const quint16 id = qFromLittleEndian<quint16>(entry + 12);
        // Each entry must point at an RT_ICON resource, type "#3", whose name is that id.
        const bool present = std::any_of(m_resources.cbegin(), m_resources.cend(), [id](const Resource &r) {
            return r.type == u"#3"_s && r.name == u'#' + QString::number(id);
        });
        QVERIFY2(present, qPrintable(u"icon image %1 is missing"_s.arg(id)));
        images << u"%1 px, %2 bit"_s.arg(width).arg(bits);
    }
    images.sort();
    // The images are sorted so that only the set of size and depth pairs matters, not their order
    // in the group.
    QCOMPARE(images, (QStringList{ u"16 px, 4 bit"_s, u"16 px, 8 bit"_s, u"32 px, 4 bit"_s, u"32 px, 8 bit"_s }));
}

CINDRAL_PACKAGING_TEST_MAIN(TestVersionResource, windres)
#include "tst_versionresource.moc"
