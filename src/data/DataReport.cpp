#include "data/DataReport.h"

#include "data/StoredTables.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"

namespace data {

TDataRep::TDataRep(const db::ConnectionSettings& settings, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataRep"));
    MSConnection = new db::Connection(settings, this);
    MSConnection->setObjectName(QStringLiteral("MSConnection"));

    ReportSystem = new db::Table(MSConnection, this);
    ReportSystem->setObjectName(QStringLiteral("ReportSystem"));
    ReportSystem->setTableName(QString::fromLatin1(ReportSystemTable));
    ReportSystem->setFieldDefs(paraReportSystemColumns());
    ReportSystem->setIndexFieldNames(QStringLiteral("Nom"));
    ReportSystem->setFetchAll(true);
    attachReportSystemAfterInsert();

    reportSource = new db::DataSource(ReportSystem, this);
    reportSource->setObjectName(QStringLiteral("reportSource"));

    Query = new db::Query(MSConnection, this);
    Query->setObjectName(QStringLiteral("Query"));

    DataModuleCreate(this);
}

TDataRep::~TDataRep()
{
    try {
        DataModuleDestroy(this);
    } catch (...) {
        // Nothing can be reported at exit; the connection goes with the module.
    }
}

void TDataRep::DataModuleCreate(QObject*)
{
    if (MSConnection->isOpen()) {
        try {
            MSConnection->close();
        } catch (...) {
            // A failed close at creation is ignored.
        }
    }
    delete TableList;
    TableList = new data::TableList;
}

void TDataRep::DataModuleDestroy(QObject*)
{
    if (MSConnection && MSConnection->isOpen())
        MSConnection->close();
    delete TableList;
    TableList = nullptr;
}

void TDataRep::ReportSystemAfterInsert(db::Dataset* dataSet)
{
    for (const auto& [column, value] : newDefinitionValues())
        dataSet->fieldByName(column)->setValue(value);
}

void TDataRep::attachReportSystemAfterInsert()
{
    ReportSystem->setAfterInsert([this](db::Dataset& ds) { ReportSystemAfterInsert(&ds); });
}

} // namespace data
