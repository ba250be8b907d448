#pragma once

#include <QSize>

class QWidget;

// Windows open at a size that fits what they show on the screen they are on, and again at
// the size and place the user left them (Zemrak.INI, section [Windows], by the window's
// object name). Lists and trees get columns as wide as their texts.
namespace WindowFit {

// Takes charge of a window before it is first shown: least is the size it opens at when
// its contents need no more; share is the part of the screen a window wants whose
// contents never end (a sheet, a page), 0 for none.
void manage(QWidget* window, QSize least, double share = 0);

// Every list and tree of the window with columns as wide as their texts (the last one
// takes what room is left); the width the window lacks to show them whole.
int fitColumns(QWidget* window);

// Help windows sized and remembered as the program's others.
void manageHelpWindows();

} // namespace WindowFit
