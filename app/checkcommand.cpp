/*
 * Runs the command-line check over a list of speech files. CheckSpeechFile's callback prints each
 * problem as it is found, and the counts it returns feed a one-line summary and the exit code.
 */
#include "checkcommand.h"

#include "records/speechcheck.h"

#include <QTextStream>

int RunSpeechCheck(const QStringList &paths, const records::BoxLimits &limits, QTextStream &out,
                   const records::SpellChecker *spelling)
{
    int problems = 0;
    int unreadable = 0;
    int withProblems = 0;
    for (const QString &path : paths) {
        const records::FileCheck check = records::CheckSpeechFile(path, limits, [&](const records::CheckProblem &problem) {
            out << problem.file << ':' << problem.line << ": " << problem.key << ": " << problem.problem << '\n';
        }, spelling);
        if (!check.readable) {
            out << path << ": cannot be read: " << check.reason << '\n';
            ++unreadable;
            continue;
        }
        problems += check.problems;
        // Counts files, not problems: a file with 3 problems adds 3 to problems but only 1 here.
        withProblems += check.problems > 0;
    }
    const auto files = [](int n) { return n == 1 ? u"1 file"_qs : u"%1 files"_qs.arg(n); };
    // Unreadable files are left out of the checked count, so 4 paths with 1 unreadable report 3
    // checked.
    const int checked = int(paths.size()) - unreadable;
    if (problems == 0)
        out << "No problems in " << files(checked);
    else
        out << problems << (problems == 1 ? " problem in " : " problems in ") << files(withProblems)
            << " of " << checked << " checked";
    if (unreadable > 0)
        out << "; " << files(unreadable) << " could not be read";
    out << ".\n";
    out.flush();
    // An unreadable file decides the exit code even when other files had problems.
    if (unreadable > 0)
        return CheckUnreadable;
    return problems > 0 ? CheckFoundProblems : CheckClean;
}
