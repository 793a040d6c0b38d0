#pragma once

// The report data sources that the administration server defines and fills. Each definition
// becomes a memory table "mtbl<Name>" of the server-catalogue module, a data source "ds<Name>" and
// a report pipeline "pl<Name>" known to templates as "dyn<Name>". A report run asks the server once
// for the rows of all its master records; each master change then shows the rows of that master.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"

namespace report {
class Pipeline;
}

class QWidget;
class TdmPipelines;
class TdmReports;

enum TReloadType { rtFilter, rtReload };

struct TJsonPipelineRec
{
    QString Name;
    QString Username;
    QString Datatype; // lower case
    QPointer<db::MemTable> Dataset;
    QPointer<db::DataSource> Datasource;
    report::Pipeline *Pipeline = nullptr; // the pipeline module's
    QString Master;
    bool MasterFieldTypeInteger = false;
    QString MasterAttribut;
    QString LinkAttribute;
    QString SortFields;
    QString UserFilter;
    QString InternalFilter;
    bool DataLoaded = false;
};

class TJsonPipelineHandler : public rest::TJsonPipelineTarget
{
public:
    static constexpr const char *kFehlerTitel = "Fehlermeldungen der dyn. Datenquellen (JSON)";

    TJsonPipelineHandler();
    ~TJsonPipelineHandler() override;

    QObject *DatasetModule() const { return FDatasetModule; }
    TdmPipelines *PipelineModule() const;
    // Binding to other modules (another school's sign-in) drops the data sources of the old ones
    // and the address, so that the definitions are read again for the new school.
    void Binden(QObject *datasetModule, TdmPipelines *pipelineModule, QStringList *activeDatasets);
    QStringList *ActiveDatasets() const { return FActiveDatasets; }
    // The REST client for the rows; unset: the program's.
    rest::TTessilRESTHandler *RESTClient = nullptr;

    QString BaseURL() const override { return FBaseURL; }
    void SetBaseURL(const QString &url) override { FBaseURL = url; }
    void CreatePipeline(const QString &baseName, const QString &dataType, const QString &fields,
                        const QString &masterPl, const QString &masterAttr, const QString &masterTyp,
                        const QString &linkAttr) override;

    bool PipelinesActive() const;
    bool PipelinesActiveForDatatype(const QString &dataType) const;
    void InitAllPipelines();
    void SetMasterValues(const QString &userPipeline, const QString &masterValues);
    void DoAfterMasterPipelineScroll(const QString &masterPipeline, qint64 masterValue,
                                     TReloadType reloadType);
    // False (with the reason in the error list) when the combined filter does not compile.
    bool SetUserFilter(const QString &pipelineUname, const QString &filterCond);
    bool SetInternalFilter(const QString &pipelineUname, const QString &filterCond);
    // False (with the reason in the error list) for a field the table does not have.
    bool SetSortOrder(const QString &pipelineUname, const QString &sortFields);
    QString GetSortOrder(const QString &pipelineUname) const;
    QString GetUserFilter(const QString &pipelineUname) const;
    bool IsJSONPipeline(const QString &uname) const;

    const std::vector<TJsonPipelineRec> &Pipelines() const { return FPipelineArray; }
    const QStringList &ErrorMessages() const { return FErrorMessages; }
    // Definition names and attributes that could not be used, one line each.
    const QStringList &Ablehnungen() const { return FAblehnungen; }
    void AblehnungenQuittieren() { FAblehnungen.clear(); }

    // The error list in the message list window; the run's errors count as shown.
    void JsonFehlerZeigen(QWidget *parent = nullptr);
    // After a run: the errors a template did not show itself.
    void FehlerNachDemLaufZeigen(QWidget *parent = nullptr);

private:
    TJsonPipelineRec *byUname(const QString &uname);
    const TJsonPipelineRec *byUname(const QString &uname) const;
    bool isActive(const TJsonPipelineRec &r) const;
    bool applyFilter(TJsonPipelineRec &r, const QString &first, const QString &second);
    void addError(const QString &text);
    void clear();
    // The rows of the last load as the table took them (shared with its records), to put them
    // back after a filter that did not compile emptied the table. A master change only filters.
    struct Cache
    {
        QList<QVariantList> rows;
        bool emptied = false;
    };

    QPointer<QObject> FDatasetModule;
    QPointer<QObject> FPipelineModule;
    std::vector<TJsonPipelineRec> FPipelineArray;
    std::vector<Cache> m_caches; // parallel to FPipelineArray
    QString FBaseURL;
    QStringList *FActiveDatasets = nullptr;
    QStringList FErrorMessages;
    QStringList FAblehnungen;
    bool m_errorsShown = false;
};

// The program's one handler (start module "uJsonPipelineHandler"); nullptr outside a program run.
TJsonPipelineHandler *JsonPipelineHandler();

namespace reports {
// The master IDs of the server-fed pipelines for the student set of a print run (the report data
// module's FSchuelerIDsJson and FAbschnittIDsJson), after resetting the pipelines.
void JsonMasterIdsSetzen(TdmReports &dm, int menge);
// The same for a run whose students are chosen already (a run without the output dialog): the
// pipelines start clean and load for exactly these students.
void JsonMasterIdsFuerSchueler(TdmReports &dm, const QList<int> &schuelerIds);
} // namespace reports
