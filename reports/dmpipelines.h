#pragma once

// The report pipelines: the named data sources that templates print from. Every pipeline of the
// module is one row of a table (user name, component, data source, master, handlers, flags); the
// database pipelines read the data sets of TdmReports through its data sources, and "TessilUmgebung"
// delivers environment values. Record-move and after-open handlers are looked up by name when they
// run, so the topics that implement them register themselves; a pipeline whose data source is not
// built yet stays listed and ends a run that needs it with a clear message.

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace report {
class Pipeline;
}

class TdmReports;

struct TPipelineNode
{
    int ID = 0;
    QString Name;
    QString Master;
    int FieldCount = 0;
    bool Placed = false;
};

struct TFieldNode
{
    int ID = 0;
    int PipeID = 0;
    QString FieldName;
    QString DataType;
    int Size = 0;
    QString FieldKind;
};

// Values of the environment pipeline that the program sets (the rest come from TdmReports and
// the clock). The user's names and the report folders, left empty, are those of the signed-in
// user and of the settings.
struct TTessilUmgebung
{
    QString AdminDir;
    QString PrivateDir;
    QString HomeDir;
    QString LoginName;
    QString UserName;
    QString RepOrtDir;
    QString StandardDir;
    QString TessilVersion;
    QString Standardtexte;             // last sent by the report commands
    QString AktuelleIndividuelleListe; // likewise
    bool InDokVerwaltung = false;      // print option: archive into the document management
};

class TdmPipelines : public QObject
{
    Q_OBJECT
public:
    // Record-move handler: gets the pipeline that moved (its data set, its current ID).
    using MoveHandler = std::function<void(report::Pipeline &)>;
    // After-open handler (the choice dialogs); false aborts the opening without a message.
    using OpenHandler = std::function<bool(report::Pipeline &)>;

    explicit TdmPipelines(TdmReports *dm, QObject *parent = nullptr);
    ~TdmPipelines() override;

    // The master pipeline's name for a tag; empty for 0, 1 and unknown tags.
    static QString MasterName(int tag);

    // Every pipeline in the module's order, the environment pipeline included; a stand-in in
    // place of the pipeline it stands for.
    QList<report::Pipeline *> AllPipelines() const;
    // A pipeline of the program that prints in place of the table's one of the same user name
    // until that one's data source and handlers are built (nullptr: the table's again). It stays
    // the caller's. False for a name the table does not have.
    bool SetStandIn(const QString &userName, report::Pipeline *standIn);
    report::Pipeline *PipelineByName(const QString &userName) const; // any case, a stand-in first
    report::Pipeline *PipelineByComponent(const QString &component) const;
    // The data set behind a database pipeline; nullptr for the environment pipeline and for one
    // whose data source is not built.
    db::Dataset *DatasetOf(const report::Pipeline *pipeline) const;
    // "TdmReports.dsSchueler"; empty for pipelines without a data source.
    QString DataSourceName(const report::Pipeline *pipeline) const;
    int Tag(const report::Pipeline *pipeline) const;
    // Display name of a fixed field; the field name where the pipeline names none.
    QString FieldDisplayName(const report::Pipeline *pipeline, const QString &field) const;

    // Handlers by the name the table gives them, e.g. "TdmReports.SchuelerWechsel" or
    // "Klassenwahl"; an empty function removes one. A name without a handler does nothing.
    void SetMoveHandler(const QString &name, MoveHandler handler);
    void SetOpenHandler(const QString &name, OpenHandler handler);
    // Topics that hand every new module their handlers register here (before main()); each
    // set-up runs at the end of the constructor when the module has its data module.
    using Einrichtung = void (*)(TdmPipelines &, TdmReports &);
    static void EinrichtungAnmelden(Einrichtung setUp);
    QStringList MoveHandlerNames() const; // every record-move handler the table names
    // A database pipeline over a data source of another module (the server-fed data sources),
    // the module's until its end; its moves call the record-move handler of that name (empty:
    // none). Nullptr when the user name is taken.
    report::Pipeline *PipelineAnfuegen(const QString &userName, const QString &component,
                                       db::DataSource *source, const QString &module,
                                       const QString &sourceName, int tag, const QString &moveHandler);

    // Opens "Kurse", "Jahrgaenge", "Klassen" and "Personengruppen" without their after-open
    // handlers, so that the designer shows their fields without asking for a choice.
    void OpenPipelines();

    // Fills Pipelines and Fields once; later calls return at once.
    void CreatePipelineList();
    const QList<TPipelineNode> &Pipelines() const { return FPipelines; }
    const QList<TFieldNode> &Fields() const { return FFields; }

    TTessilUmgebung &Umgebung() { return FUmgebung; }
    // An environment value by field name (any case); empty text for unknown names.
    QVariant UmgebungsWert(const QString &field) const;

private:
    struct Entry;
    class DbPipeline;
    Entry *entryOf(const report::Pipeline *pipeline) const;
    bool runOpenHandler(Entry &e, report::Pipeline &p);

    QPointer<TdmReports> m_dm; // may go first when both end with their parent
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<QString, MoveHandler> m_moveHandlers; // lower-case name
    std::map<QString, OpenHandler> m_openHandlers;
    QList<TPipelineNode> FPipelines;
    QList<TFieldNode> FFields;
    QList<report::Pipeline *> m_registry;
    TTessilUmgebung FUmgebung;
    bool m_openHandlersDetached = false;
};
