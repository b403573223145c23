#pragma once

// Shared by the packaging tests: running the build's and the system's tools,
// reading launcher entries and metainfo, and a main() that skips the test
// (exit code 77) when an outside tool it needs is not installed.

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

namespace Packaging {

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QString output; // stdout and stderr together, in the order written
};

ToolRun run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {});
QString describe(const ToolRun &run);

// The tools among `tools` that are not on PATH.
QStringList missingTools(const QStringList &tools);

// "Key" to "Value" of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path);

// Element text by path from the root ("component/releases/release"), and
// attributes as "path@name"; the first occurrence of each wins.
QMap<QString, QString> xmlValues(const QString &path);

// The version text is major.minor.revision ("1.00.0001"); the four version
// numbers put a build number of 0 before the revision: 1, 0, 0, 1.
QList<int> versionNumbers(QLatin1StringView version);
// The four numbers joined with dots: "1.0.0.1".
QString numericVersion(QLatin1StringView version);

// Every regular file under `root`, relative to it, sorted.
QStringList filesUnder(const QString &root);

} // namespace Packaging

#define CINDRAL_PACKAGING_TEST_MAIN(TestObject, ...)                                               \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        QCoreApplication app(argc, argv);                                                        \
        if (const QStringList missing = Packaging::missingTools({ __VA_ARGS__ });                \
            !missing.isEmpty()) {                                                                \
            qInfo("SKIP: not installed: %s", qPrintable(missing.join(QLatin1String(", "))));     \
            return 77;                                                                           \
        }                                                                                        \
        TestObject test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
