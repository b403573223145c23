/*
 * Turns main()'s arguments into a CommandLine before any display exists. A QCommandLineParser is
 * set up with the program's own options and the window system options it lets through. The checks
 * then run in order: parse errors, --help, --version, --check with its sub-options, and last the
 * editor's own start. Each refusal returns early through one lambda that sets the usage exit code
 * and appends the help text. For a Run, the let-through options are rebuilt as a new argument
 * list, so QApplication sees only those. ArgumentVector keeps that list alive as the argc/argv
 * pair QApplication takes.
 */
#include "commandline.h"

#include "resources/version/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The one name the program is installed and documented under.
constexpr QLatin1StringView ExecutableName{ "cindral_ruzeva102" };

// Window system options that QApplication reads from its arguments and that
// the editor lets through: which display to use, and session restore. Those
// that would change a form (-reverse, -qwindowtitle, -qwindowgeometry,
// -geometry, -title, ...) are not among them: they are refused as unknown,
// since every window's layout and title are fixed.
struct QtOption
{
    const char *name;
    const char *valueName;
    const char *description; // nullptr: accepted but not listed in --help
};
constexpr QtOption qtOptions[] = {
    { "platform", "name", "The window system plugin to use (xcb, wayland, offscreen, ...)." },
    { "display", "name", "The X display to use." },
    { "platformtheme", "name", nullptr },
    { "session", "id", nullptr },
};

// Replaces the text <executable_name> in Qt's help with ExecutableName, so every usage message
// shows the installed name.
QString usageText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    text.replace(u"<executable_name>"_s, ExecutableName);
    return text;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options are written with one dash (-platform xcb): read them as words, not letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
            QString(ProductName) + u": "_s + QString(ProductDescription)
            + u"\nName characters, add speech nodes, type their texts and save them as a speech file."_s);
    const QCommandLineOption helpOption({ u"h"_s, u"help"_s }, u"Show this help and exit."_s);
    const QCommandLineOption versionOption({ u"v"_s, u"version"_s }, u"Show the version and exit."_s);
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    // Kept so that, for a Run, each value given to these options can be read back and passed on to
    // QApplication.
    std::vector<QCommandLineOption> passedToQt;
    for (const QtOption &qt : qtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name),
                                  QString::fromLatin1(qt.description ? qt.description : ""),
                                  QString::fromLatin1(qt.valueName));
        if (!qt.description)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
        passedToQt.push_back(option);
    }
    const QCommandLineOption checkOption(u"check"_s,
            u"Check the speech files named as FILE (one or more) and print one line per problem; "
            "exit 0 when there is none, 1 when there are problems, 2 when a file cannot be read. "
            "Opens no window."_s);
    const QCommandLineOption maxLineOption(u"max-line"_s,
            u"With --check: the speech box's characters per line."_s, u"N"_s);
    const QCommandLineOption maxLinesOption(u"max-lines"_s,
            u"With --check: the speech box's lines."_s, u"N"_s);
    const QCommandLineOption spellOption(u"spell"_s,
            u"With --check: also report misspelt words, by the installed Hunspell dictionary LANG (en_US, ...)."_s,
            u"LANG"_s);
    const QCommandLineOption wordsOption(u"words"_s,
            u"With --spell: the campaign's word list, a UTF-8 file of one word a line."_s, u"FILE"_s);
    parser.addOption(checkOption);
    parser.addOption(maxLineOption);
    parser.addOption(maxLinesOption);
    parser.addOption(spellOption);
    parser.addOption(wordsOption);
    parser.addPositionalArgument(u"FILE"_s, u"A speech file to open at start."_s, u"[FILE]"_s);

    CommandLine result;
    // Every refusal becomes Fail with UsageExitCode, and its text is the problem followed by the
    // full usage; the lambda returns result so callers can return it directly.
    const auto refuse = [&](const QString &problem) {
        result.action = CommandLine::Action::Fail;
        result.exitCode = UsageExitCode;
        result.text = ExecutableName + u": "_s + problem + u'\n' + usageText(parser);
        return result;
    };

    // Options never added to the parser, such as -reverse or -geometry, make parsing fail here.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // --help is tested before --version, so it wins when both are given on a line that parses.
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::Print;
        result.text = usageText(parser);
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::Print;
        result.text = u"%1 (%2) %3\n"_s.arg(ExecutableName, ProductName, ApplicationVersion);
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(checkOption)) {
        if (files.isEmpty())
            return refuse(u"--check needs at least one speech file."_s);
        // limits[0] is --max-line and limits[1] is --max-lines; an unset option stays 0, which
        // checkLimits takes as no limit.
        int limits[2] = {};
        const QCommandLineOption *limitOptions[2] = { &maxLineOption, &maxLinesOption };
        for (int i = 0; i < 2; ++i) {
            if (!parser.isSet(*limitOptions[i]))
                continue;
            bool number = false;
            limits[i] = parser.value(*limitOptions[i]).toInt(&number);
            // A value that is not a whole number, such as "12x", or one below 0 is refused; the
            // message names the option by its first name.
            if (!number || limits[i] < 0)
                return refuse(u"--%1 needs a whole number of 0 or more."_s.arg(limitOptions[i]->names().first()));
        }
        if (parser.isSet(wordsOption) && !parser.isSet(spellOption))
            return refuse(u"--words goes with --spell."_s);
        // An empty --spell value would read as no spelling check, so it is refused rather than
        // taken silently.
        if (parser.isSet(spellOption) && parser.value(spellOption).isEmpty())
            return refuse(u"--spell needs the language of an installed dictionary, as en_US."_s);
        result.action = CommandLine::Action::Check;
        result.filesToCheck = files;
        result.checkLimits = { limits[0], limits[1] };
        // Unset options read as empty strings, which these fields take as no spelling check and no
        // word list.
        result.checkSpelling = parser.value(spellOption);
        result.checkWordList = parser.value(wordsOption);
        return result;
    }
    // Outside --check these options have no use, so naming them is an error rather than being
    // ignored.
    if (parser.isSet(spellOption) || parser.isSet(wordsOption))
        return refuse(u"--spell and --words go with --check."_s);
    if (parser.isSet(maxLineOption) || parser.isSet(maxLinesOption))
        return refuse(u"--max-line and --max-lines go with --check."_s);
    if (files.size() > 1)
        return refuse(u"Only one speech file can be opened at start."_s);
    // Made absolute now, so the path stays the same whatever directory is current later.
    if (!files.isEmpty())
        result.fileToOpen = QFileInfo(files.first()).absoluteFilePath();

    // argv[0] is kept as given; with no arguments at all, ExecutableName takes its place.
    result.qtArguments << (arguments.isEmpty() ? QString(ExecutableName) : arguments.first());
    for (const QCommandLineOption &option : passedToQt) {
        // Each value is passed as two words, such as "-platform" "xcb"; an option given twice
        // appears twice, in order.
        for (const QString &value : parser.values(option))
            result.qtArguments << u'-' + option.names().first() << value;
    }
    return result;
}

ArgumentVector::ArgumentVector(const QStringList &arguments)
{
    // Pointers are taken only after every string is in m_storage, which is not changed afterwards,
    // so they stay valid for this object's lifetime.
    for (const QString &argument : arguments)
        m_storage.push_back(argument.toLocal8Bit());
    for (QByteArray &argument : m_storage)
        m_pointers.push_back(argument.data());
    // argc counts only the strings; the nullptr pushed after them makes argv[argc] null, as C's
    // argv is ended.
    m_argc = int(m_storage.size());
    m_pointers.push_back(nullptr);
}
