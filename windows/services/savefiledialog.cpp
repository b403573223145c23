/*
 * Wraps a save-file prompt: the constructor converts a pipe-separated filter list into Qt's form
 * once, and each exec asks the user-interface services for a name, keeping a non-empty choice as
 * the next starting name.
 */
#include "windows/services/savefiledialog.h"

#include "windows/services/uiservices.h"

#include <QStringList>

namespace {

// "Text Files (*.txt) | *.txt" becomes Qt's "Text Files (*.txt)".
QString qtNameFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts go in description|pattern pairs, and a trailing part with no partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        const QString inBrackets = u'(' + pattern + u')';
        filters << (description.contains(inBrackets) ? description
                                                     : description + u' ' + inBrackets);
    }
    return filters.join(u";;"_qs);
}

} // namespace

SaveFileDialog::SaveFileDialog(const QString &title, const QString &filter, const QString &initialName)
    : m_title(title), m_nameFilter(qtNameFilter(filter)), m_fileName(initialName)
{
}

std::optional<QString> SaveFileDialog::exec(QWidget *parent)
{
    std::optional<QString> chosen = uiServices().saveFileName(parent, m_title, m_fileName, m_nameFilter);
    // A cancelled or empty answer leaves the earlier name as the next start.
    if (chosen && !chosen->isEmpty())
        m_fileName = *chosen;
    return chosen;
}
