#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLineEdit;
class TBook;

// The in-place editor over the control's active cell. An ended edit is written through
// the workbook as one undo step once the control's events and the cell's validation rule
// have had their say; a refused entry keeps the editor open for correction.
class CellEditor : public QObject {
public:
    explicit CellEditor(TBook& view);

    bool isOpen() const { return m_editor != nullptr; }
    QLineEdit* line() const { return m_editor; }
    void start(const QString& initial, bool keepContent);
    // Ends the edit as Enter would; false when it was refused and the editor stays open.
    bool end();
    void close();
    // Closes without focus changes or repaints (the control's owner may be half destroyed);
    // false when no edit was open.
    bool drop();
    // Writes `text` into the active cell as a finished edit would (events, validation).
    bool commit(const QString& text);
    // Follows the active cell after scrolling.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent* e);

    TBook& m_view;
    QPointer<QLineEdit> m_editor;
    QString m_editOriginal;
    bool m_editKeepsArrows = false; // started by F2 / double click: arrows move in the text
    bool m_committing = false;
    bool m_editRefused = false; // the last ended edit was cancelled or refused
};
