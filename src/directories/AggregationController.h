#pragma once

#include "directories/DirectoryExchange.h"
#include "outline/OutlineEngine.h"

#include <QString>

#include <functional>

class Prompter;
class TdmMSSQL;

// What the node tree window of one aggregation directory does apart from its
// widgets: the tree commands run through the outline engine; deleting a subtree
// also clears the memberships and aggregated values of its nodes; the node code
// can be changed; the directory goes to and comes from a dBase file.
class AggregationController {
public:
    AggregationController(TdmMSSQL& dm, Prompter& prompter, OutlineEngine<double>& engine,
                          int numAgr);

    // The tree's descriptor: every procedure gets the directory number, and a
    // deleted node takes its memberships and aggregated fund rows along.
    static OutlineDescriptor Descriptor(int numAgr, const QString& userName);

    int numAgr() const { return m_numAgr; }
    OutlineEngine<double>& engine() { return m_engine; }

    // Asks first; the whole subtree in one transaction.
    bool deleteNode();

    // The selected node's code as the code box shows it ("12", "2.5"); empty without one.
    QString codeText() const;
    enum class CodeEdit {
        Unchanged, // nothing typed, or the stored code again
        Stored,
        Invalid,  // not a number or not above zero: the box keeps the text
        Restored, // refused by the database: the stored code is back in the box
        Reloaded  // the directory was changed by another user
    };
    CodeEdit changeCode(const QString& typed);

    bool exportNodes();
    // Nodes whose codes are taken or below 1 are stored under new codes and listed in the
    // protocol, shown after the import.
    bool importNodes();
    void setProtocolShower(RecodingProtocol::Shower shower) {
        m_exchange.setProtocolShower(std::move(shower));
    }
    const QString& lastProtocol() const { return m_exchange.lastProtocol(); }
    using Progress = DirectoryExchange::Progress;
    void setProgress(Progress progress) { m_exchange.setProgress(std::move(progress)); }

    QString userName() const;

private:
    // The dBase file of a directory's nodes.
    static DirectoryExchange::FileKind NodesFile();
    // The largest code of the directory, 0 when it has none above 0.
    double maxCode();

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    OutlineEngine<double>& m_engine;
    int m_numAgr;
    DirectoryExchange m_exchange;
};
