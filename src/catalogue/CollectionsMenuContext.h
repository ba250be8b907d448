#pragma once

#include <memory>

class CollectionsController;
class Prompter;
class QWidget;
class TdmMSSQL;

// What the menus of the collections window work with. The controller is made after the
// menus (it needs their items) but before any command can run.
struct CollectionsMenuContext {
    TdmMSSQL& dm;
    Prompter& prompter;
    const std::unique_ptr<CollectionsController>& controller;
    QWidget* window;
};
