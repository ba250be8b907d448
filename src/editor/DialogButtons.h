#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The editor's dialogs end in one row: what stands beside the buttons on the left, the
// buttons to the right.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons, QWidget* left = nullptr);
// A push button with its component name; the default one answers Enter.
QPushButton* NamedButton(const QString& caption, const char* name, QWidget* parent = nullptr,
                         bool isDefault = false);
