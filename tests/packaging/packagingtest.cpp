/*
 * Helpers that the packaging tests call one at a time, sharing no state: a blocking tool run with
 * its output as text, a PATH lookup, parsers that flatten a launcher entry or an XML file into
 * key-to-value maps, version number conversions and a sorted listing of an unpacked tree. Each
 * reader returns an empty map when its file cannot be opened.
 */
#include "packagingtest.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace Packaging {

ToolRun run(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolRun result;
    // Generous: cpack strips and scans the program, on a machine shared with other builds.
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    // A program that never started writes nothing, so the output names it for the failure message
    // instead.
    if (!result.finished && process.error() == QProcess::FailedToStart)
        result.output = program + QLatin1String(" did not start");
    return result;
}

QString describe(const ToolRun &run)
{
    return QStringLiteral("exit code %1, output:\n%2").arg(run.exitCode).arg(run.output);
}

QStringList missingTools(const QStringList &tools)
{
    QStringList missing;
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing;
}

QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inEntryGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry group, so keys of later groups are left out;
            // lines before the first header are ignored too.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without '=' and lines that begin with it; a key repeated within
        // the group keeps its last value, since insert replaces.
        if (inEntryGroup && equals > 0 && !line.startsWith(QLatin1Char('#')))
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    return entry;
}

QMap<QString, QString> xmlValues(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    QStringList elements;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            elements << xml.name().toString();
            const QString elementPath = elements.join(QLatin1Char('/'));
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                const QString key = elementPath + QLatin1Char('@') + attribute.name().toString();
                if (!values.contains(key))
                    values.insert(key, attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            elements.removeLast();
            break;
        case QXmlStreamReader::Characters: {
            const QString elementPath = elements.join(QLatin1Char('/'));
            // Whitespace between elements simplifies to empty and is dropped; text that follows a
            // closed child element is stored under its parent's path.
            const QString text = xml.text().toString().simplified();
            if (!text.isEmpty() && !values.contains(elementPath))
                values.insert(elementPath, text);
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        values.insert(QStringLiteral("error"), xml.errorString());
    return values;
}

QList<int> versionNumbers(QLatin1StringView version)
{
    const QStringList parts = QString(version).split(QLatin1Char('.'));
    // Anything but three dot-separated parts gives an empty list, and numericVersion then an empty
    // string; a non-numeric part becomes 0.
    if (parts.size() != 3)
        return {};
    return { parts[0].toInt(), parts[1].toInt(), 0, parts[2].toInt() };
}

QString numericVersion(QLatin1StringView version)
{
    QStringList numbers;
    for (const int number : versionNumbers(version))
        numbers << QString::number(number);
    return numbers.join(QLatin1Char('.'));
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden and System also list dot files and broken symbolic links; links to files count as
    // files, directories are left out.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size() + 1);
    files.sort();
    return files;
}

} // namespace Packaging
