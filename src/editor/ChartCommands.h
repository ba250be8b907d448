#pragma once

#include "editor/EditorContext.h"

// "Диаграмма": the chart mode of the control over the selected body cells.
class ChartCommands : public EditorCommands {
public:
    explicit ChartCommands(EditorContext& ctx);

    // Mchart and imChart in "Вид"; sbChart for the tool bar.
    void addTo(QMenu* view);

private:
    void beginChart();
};
