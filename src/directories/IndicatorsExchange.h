#pragma once

#include "directories/DirectoryExchange.h"
#include "outline/OutlineEngine.h"

class IndicatorsController;
class Prompter;
class TdmMSSQL;

// A rubric written to a dBase file and a dBase file read in as a new rubric, through
// the directories' one exchange flow.
class IndicatorsExchange {
public:
    IndicatorsExchange(TdmMSSQL& dm, Prompter& prompter, OutlineEngine<int>& engine,
                       IndicatorsController& indicators);

    bool exportRubric();
    bool importRubric();
    DirectoryExchange& flow() { return m_flow; }
    const DirectoryExchange& flow() const { return m_flow; }

private:
    static DirectoryExchange::FileKind RubricFile();

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    OutlineEngine<int>& m_engine;
    IndicatorsController& m_indicators;
    DirectoryExchange m_flow;
};
