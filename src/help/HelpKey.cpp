/*
 * Gives F1 help: a context number is stored on a widget as a dynamic property, the nearest context
 * is found by walking up the parent chain, and one application-wide event filter opens the help
 * viewer on a plain F1 press.
 */
#include "help/HelpKey.h"

#include "help/HelpViewer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
const char* const contextProperty = "helpContext";
}

void SetHelpContext(QWidget* widget, int context) {
    widget->setProperty(contextProperty, context);
}

int HelpContextOf(const QWidget* widget) {
    // The nearest widget that has a context wins. On each widget a HelpContextSource is asked
    // before the property is read, and 0 from either means that the parent is tried next.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* source = dynamic_cast<const HelpContextSource*>(w))
            if (const int context = source->helpContext())
                return context;
        if (const int context = w->property(contextProperty).toInt())
            return context;
    }
    return 0;
}

void HelpKey::install() {
    // Being static, the pointer makes repeated install calls add only one filter, owned by qApp.
    static HelpKey* key = nullptr;
    if (!key) {
        key = new HelpKey(qApp);
        qApp->installEventFilter(key);
    }
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only F1 with no modifier other than the keypad flag counts, and auto-repeat is ignored, so
    // holding the key opens help once.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // F1 inside the help window itself is swallowed rather than reopening help.
    if (qobject_cast<HelpViewer*>(widget->window()))
        return true;
    HelpViewer::showContext(HelpContextOf(widget), widget);
    return true;
}
