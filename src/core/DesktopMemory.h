#pragma once

#include <QByteArray>
#include <QString>

// What a desktop program remembers between runs: the folder each kind of file was last
// taken from or written to, and where a window was left. Kept in Zemrak.INI (sections
// [Folders] and [Windows]); every change is written at once, so nothing is lost when the
// program ends abruptly. The program installs one; without it nothing is remembered.
class DesktopMemory {
public:
    explicit DesktopMemory(QString iniPath) : m_path(std::move(iniPath)) {}

    static DesktopMemory* current();
    static void setCurrent(DesktopMemory* memory);

    // The kind of file a dialog's filter ("Name (*.A)|*.A|…") names: its extensions in
    // lower case, sorted ("rtf,txt"); "*" when it names none.
    static QString kindOf(const QString& filter);

    // The last folder of the kind; empty when none is known or it is gone.
    QString folder(const QString& kind) const;
    void rememberFile(const QString& kind, const QString& filePath);

    QByteArray place(const QString& window) const;
    void rememberPlace(const QString& window, const QByteArray& geometry);

    // Where a dialog of the kind starts: the caller's own folder when it names one other
    // than the program's folder, else the last folder of the kind.
    static QString startFolder(const QString& callerFolder, const QString& filter);
    // Remembers the folder of a file the user chose (nothing for an empty choice).
    static void chosen(const QString& filter, const QString& filePath);

private:
    QByteArray read(const QString& section, const QString& key) const;
    void write(const QString& section, const QString& key, const QByteArray& value);

    QString m_path;
};
