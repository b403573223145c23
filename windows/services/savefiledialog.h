#pragma once

#include <QString>

#include <optional>

class QWidget;

// The editor's one save dialog: its settings, and the file last accepted in it,
// which is where the next save starts.
class SaveFileDialog final
{
public:
    // `filter` as the layout writes it: "description | pattern" pairs.
    SaveFileDialog(const QString &title, const QString &filter, const QString &initialName);

    // Shows the dialog modally: the chosen full path, or nullopt when cancelled.
    std::optional<QString> exec(QWidget *parent);

    QString title() const { return m_title; }
    QString nameFilter() const { return m_nameFilter; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

private:
    QString m_title;
    QString m_nameFilter;
    QString m_fileName;
};
