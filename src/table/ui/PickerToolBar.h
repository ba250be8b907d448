#pragma once

#include <QString>

class QAction;
class QToolBar;
class QWidget;

// A named command of a picker's tool bar, its text also its hint.
QAction* AddPickerAction(QToolBar* bar, const char* name, const QString& hint);
// Widens the picker to show every command of its tool bar (none behind "››").
void FitToToolBar(QWidget* picker, QToolBar* bar);
