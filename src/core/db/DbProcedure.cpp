#include "core/db/DbProcedure.h"

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTrace.h"
#include "core/db/FbClient.h"
#include "core/db/FbImmediate.h"
#include "core/db/FbPrepared.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

DbProcedure::DbProcedure(DbConnection& connection, QString procedureName)
    : m_connection(connection), m_name(std::move(procedureName)) {}

DbProcedure::~DbProcedure() = default;

void DbProcedure::setParam(const QString& name, const QVariant& value) {
    CheckWin1251(value);
    m_inputs.insert(name.toUpper(), value);
}

namespace {

struct Parameters {
    QStringList inputs;
    QStringList outputs;
    // How the outputs come when the procedure runs unprepared; not `described` when a
    // type of theirs cannot be described so, or was not read.
    std::vector<fb::Output> layout;
    bool described = false;
};

// The output a parameter of the type (RDB$FIELD_TYPE, scale, characters) is read as.
std::optional<fb::Output> outputOf(const QString& name, int type, int scale, int characters) {
    switch (type) {
    case 7:  // SMALLINT
    case 8:  // INTEGER
    case 16: // BIGINT
        if (scale < 0)
            return fb::Output::number(name, QMetaType::Double);
        return fb::Output::number(name, type == 16 ? QMetaType::LongLong : QMetaType::Int);
    case 10: // FLOAT
    case 27: // DOUBLE PRECISION
        return fb::Output::number(name, QMetaType::Double);
    case 14: // CHAR
    case 37: // VARCHAR
        if (characters > 0)
            return fb::Output::text(name, unsigned(characters));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
using ProcedureCatalogue = std::map<QString, Parameters>;

// The parameters of every procedure of the database, read in one statement at the
// first call of any procedure after an opening: a statement per procedure costs a round
// trip each over a slow link. Kept by the opening's generation, which no two openings
// of the process share, so a reopened connection reads them again.
std::mutex catalogueGuard;
std::map<int, ProcedureCatalogue> cataloguesByGeneration;
constexpr size_t kKeptCatalogues = 16;

constexpr unsigned kCatalogueBytes = 30000;

// The parameters as rows: where the list in one row would not fit.
ProcedureCatalogue readCatalogueRows(DbConnection& connection) {
    DbStatement& meta = connection.statement(QStringLiteral("zemrak$allProcedureParameters"));
    // A procedure without parameters comes as one row without a name.
    meta.setSql(QStringLiteral(
        "SELECT TRIM(R.RDB$PROCEDURE_NAME), TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE "
        "FROM RDB$PROCEDURES R LEFT JOIN RDB$PROCEDURE_PARAMETERS P ON P.RDB$PROCEDURE_NAME = "
        "R.RDB$PROCEDURE_NAME ORDER BY 1, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"));
    meta.open();
    ProcedureCatalogue catalogue;
    for (meta.first(); !meta.eof(); meta.next()) {
        Parameters& p = catalogue[meta.value(0).toString()];
        const QString name = meta.value(1).toString().toUpper();
        if (!name.isEmpty())
            (meta.value(2).toInt() == 0 ? p.inputs : p.outputs) << name;
    }
    meta.close();
    return catalogue;
}

// All parameters listed in one row, which through a server goes unprepared: each as
// procedure, parameter, kind, number, type, scale and characters, parted by unit
// separators and ended by a record separator; a procedure without parameters has an
// empty name.
ProcedureCatalogue readCatalogue(DbConnection& connection) {
    DbStatement& meta = connection.statement(QStringLiteral("zemrak$procedureParameterList"));
    meta.setSql(
        QStringLiteral(
            "SELECT CAST(LIST(TRIM(R.RDB$PROCEDURE_NAME) || ASCII_CHAR(31) || "
            "COALESCE(TRIM(P.RDB$PARAMETER_NAME), '') || ASCII_CHAR(31) || "
            "COALESCE(P.RDB$PARAMETER_TYPE, 0) || ASCII_CHAR(31) || "
            "COALESCE(P.RDB$PARAMETER_NUMBER, 0) || ASCII_CHAR(31) || "
            "COALESCE(F.RDB$FIELD_TYPE, 0) || ASCII_CHAR(31) || COALESCE(F.RDB$FIELD_SCALE, 0) "
            "|| ASCII_CHAR(31) || COALESCE(F.RDB$CHARACTER_LENGTH, 0), ASCII_CHAR(30)) AS "
            "VARCHAR(%1) CHARACTER SET OCTETS) FROM RDB$PROCEDURES R LEFT JOIN "
            "RDB$PROCEDURE_PARAMETERS P ON P.RDB$PROCEDURE_NAME = R.RDB$PROCEDURE_NAME LEFT JOIN "
            "RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE")
            .arg(kCatalogueBytes));
    try {
        meta.openRow({{QMetaType::QByteArray, kCatalogueBytes, QStringLiteral("LIST")}});
    } catch (const DbError& e) {
        if (e.connectionLost())
            throw;
        return readCatalogueRows(connection);
    }
    const QByteArray list = meta.isEmpty() ? QByteArray() : meta.value(0).toByteArray();
    meta.close();
    struct Entry {
        QString procedure, name;
        int kind = 0, number = 0;
        fb::Output output;
        bool describable = false;
    };
    std::vector<Entry> entries;
    for (const QByteArray& record : list.split(char(30))) {
        const QList<QByteArray> parts = record.split(char(31));
        if (parts.size() != 7)
            continue;
        const QString name = QString::fromUtf8(parts[1]).toUpper();
        const std::optional<fb::Output> output =
            outputOf(name, parts[4].toInt(), parts[5].toInt(), parts[6].toInt());
        entries.push_back({QString::fromUtf8(parts[0]), name, parts[2].toInt(), parts[3].toInt(),
                           output.value_or(fb::Output{}), output.has_value()});
    }
    // The list comes in no order of its own; the marks of a call follow the parameters'.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.procedure, a.kind, a.number) < std::tie(b.procedure, b.kind, b.number);
    });
    ProcedureCatalogue catalogue;
    for (const Entry& e : entries) {
        Parameters& p = catalogue[e.procedure];
        if (p.inputs.isEmpty() && p.outputs.isEmpty())
            p.described = true;
        if (e.name.isEmpty())
            continue;
        if (e.kind == 0) {
            p.inputs << e.name;
            continue;
        }
        p.outputs << e.name;
        if (e.describable)
            p.layout.push_back(e.output);
        else
            p.described = false;
    }
    return catalogue;
}

} // namespace

bool DbProcedure::readFromCatalogue() {
    const auto take = [this](const ProcedureCatalogue& catalogue) {
        const auto found = catalogue.find(m_name);
        if (found == catalogue.end())
            return false;
        m_inputNames = found->second.inputs;
        m_outputNames = found->second.outputs;
        if (found->second.described)
            m_outputLayout = found->second.layout;
        return true;
    };
    const int generation = m_connection.generation();
    {
        std::lock_guard lock(catalogueGuard);
        const auto it = cataloguesByGeneration.find(generation);
        if (it != cataloguesByGeneration.end())
            return take(it->second);
    }
    ProcedureCatalogue catalogue = readCatalogue(m_connection);
    std::lock_guard lock(catalogueGuard);
    // Openings long closed are forgotten.
    if (cataloguesByGeneration.size() >= kKeptCatalogues)
        cataloguesByGeneration.erase(cataloguesByGeneration.begin());
    return take(
        cataloguesByGeneration.insert_or_assign(generation, std::move(catalogue)).first->second);
}

void DbProcedure::readParameters() {
    m_inputNames.clear();
    m_outputNames.clear();
    m_outputLayout.reset();
    // A procedure made after the catalogue was read is asked for alone.
    if (!readFromCatalogue())
        readOwnParameters();
    m_text = QStringLiteral("EXECUTE PROCEDURE ") + m_name;
    if (!m_inputNames.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < m_inputNames.size(); ++i)
            marks << QStringLiteral("?");
        m_text += QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    m_metaGeneration = m_connection.generation();
    m_prepared = nullptr;
}

void DbProcedure::readOwnParameters() {
    // One statement says both whether the procedure is there (no row) and its
    // parameters (a row without a name for a procedure that takes none).
    DbStatement& meta = m_connection.statement(QStringLiteral("zemrak$procedureParameters"));
    meta.setSql(QStringLiteral(
        "SELECT TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE FROM RDB$PROCEDURES R "
        "LEFT JOIN RDB$PROCEDURE_PARAMETERS P ON P.RDB$PROCEDURE_NAME = R.RDB$PROCEDURE_NAME "
        "WHERE R.RDB$PROCEDURE_NAME = :NAME "
        "ORDER BY P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"));
    meta.setParam(QStringLiteral("NAME"), m_name);
    meta.open();
    const bool known = !meta.isEmpty();
    for (meta.first(); !meta.eof(); meta.next()) {
        const QString name = meta.value(0).toString().toUpper();
        if (!name.isEmpty())
            (meta.value(1).toInt() == 0 ? m_inputNames : m_outputNames) << name;
    }
    meta.close();
    if (!known)
        throw DbError(QStringLiteral("Procedure unknown %1").arg(m_name), -204);
}

fb::Prepared& DbProcedure::prepare() {
    m_connection.ensureConnected();
    if (m_metaGeneration != m_connection.generation())
        readParameters();
    if (!m_prepared || m_preparedEpoch != m_connection.cacheEpoch()) {
        m_prepared = nullptr;
        m_prepared = &m_connection.prepared(m_text);
        m_preparedEpoch = m_connection.cacheEpoch();
        m_outBuffer.assign(m_prepared->outputLength(), 0);
    }
    return *m_prepared;
}

void DbProcedure::execute() {
    m_connection.repeatOnceAfterLoss([&] { executeOnce(); });
}

void DbProcedure::executeOnce() {
    m_outputs.clear();
    m_connection.ensureConnected();
    if (m_metaGeneration != m_connection.generation())
        readParameters();
    std::vector<const QVariant*> values;
    values.reserve(size_t(m_inputNames.size()));
    for (const QString& name : m_inputNames) {
        const auto it = m_inputs.constFind(name);
        values.push_back(it == m_inputs.cend() ? nullptr : &*it);
    }
    const auto busyWhat = [this] {
        return QStringLiteral("Записи, которые изменяет процедура %1,").arg(m_name);
    };
    // Through a server the first call on a connection goes unprepared, its outputs
    // described from the parameters' types: one round trip instead of two.
    if (m_outputLayout && fb::describable(values) && fb::describableOutputs(*m_outputLayout) &&
        m_connection.runsUnprepared(m_text)) {
        fb::Row row;
        m_connection.run(true, busyWhat, [&](Firebird::ITransaction* transaction) {
            DbTrace::note("procedure unprepared", m_name);
            row = fb::executeImmediate(m_connection.status().get(), m_connection.attachment(),
                                       transaction, m_text, values, *m_outputLayout);
        });
        const std::vector<QVariant> got = fb::valuesOf(row);
        for (qsizetype i = 0; i < m_outputNames.size() && size_t(i) < got.size(); ++i)
            m_outputs.insert(m_outputNames[i], got[size_t(i)]);
        return;
    }
    fb::Prepared& p = prepare();
    const bool hasOutputs = !p.outputs().empty();
    std::vector<QByteArray> blobs;
    m_connection.run(true, busyWhat, [&](Firebird::ITransaction* transaction) {
        auto* status = m_connection.status().get();
        p.bind(status, m_connection.attachment(), transaction, values);
        // The server looks at what a blob field held before.
        std::fill(m_outBuffer.begin(), m_outBuffer.end(), 0);
        DbTrace::note("procedure", m_name);
        p.execute(status, transaction, hasOutputs ? m_outBuffer.data() : nullptr);
        blobs.clear();
        for (const fb::Field& f : p.outputs()) {
            short null = 0;
            std::memcpy(&null, m_outBuffer.data() + f.nullOffset, sizeof null);
            if (f.type != SQL_BLOB || null)
                continue;
            ISC_QUAD id;
            std::memcpy(&id, m_outBuffer.data() + f.offset, sizeof id);
            blobs.push_back(fb::readBlob(status, m_connection.attachment(), transaction, id));
            const quint64 index = blobs.size() - 1;
            std::memcpy(m_outBuffer.data() + f.offset, &index, sizeof index);
        }
    });
    for (const fb::Field& f : p.outputs())
        m_outputs.insert(f.name.toUpper(), fb::decode(f, m_outBuffer.data(), blobs));
}

QVariant DbProcedure::output(const QString& name) const {
    const auto it = m_outputs.constFind(name.toUpper());
    if (it == m_outputs.cend())
        throw DbError(QStringLiteral("Процедура %1 не вернула параметр %2").arg(m_name, name));
    return *it;
}

void DbProcedure::release() {
    m_prepared = nullptr;
}
