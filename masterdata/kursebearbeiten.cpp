/*
 * Runs the editing window for the courses of one school-year section: it binds the query of the
 * course list to a grid, narrows it by section and grade level, and passes commands to the list,
 * to dialogs or to TKursOperationen. FormShow has to come first, since it fetches FListObj, and
 * the commands do nothing without it. Filter changes end in Neuladen, which sets the list's filter
 * afresh. Commands on courses note the current ID and the marked IDs first, write, usually reload,
 * and then look for the former course again by its ID. FormClose takes this window's callback and
 * grid off the list again.
 */
#include "masterdata/kursebearbeiten.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "masterdata/katalogobjekthilfen.h"
#include "masterdata/kurs.h"
#include "masterdata/kursdialoge.h"
#include "masterdata/kurseregeln.h"
#include "ui/datagrid.h"
#include "ui/flowlayout.h"
#include "ui/modalhook.h"

namespace {

// The grid's columns in their order: field, title.
struct KursSpalte
{
    // Looked up in the dataset by this name; a field the dataset lacks is skipped, not reported.
    const char *feld;
    // UTF-8 text, so it has to be read with fromUtf8 because of the umlauts.
    const char *titel;
};
const KursSpalte kKursSpalten[] = {
    {"Jahrgang_ID", "Jahrgang"},
    {"AlleJahrgaenge", "mehrere Jahrgänge"},
    {"KurzBez", "Kurs"},
    {"Fach_ID", "Fach"},
    {"ZeugnisBez", "Zeugnisbezeichnung"},
    {"SchulNr", "Unterricht an ext. Schule"},
    {"KursartAllg", "Kursart"},
    {"WochenStd", "ZE/Woche insges."},
    {"Lehrer_ID", "Lehrkraft"},
    {"WochenstdKL", "ZE/Woche Kursleiter"},
    {"AnzZusatzLehrer", "Anz. zus. Lehrkräfte"},
    {"Fortschreibungsart", "Fortschreibungsart"},
    {"Sortierung", "Sortierung"},
    {"Schienen", "Schienen"},
    {"Klassen", "Belegt in folgenden Klassen"},
};
// These columns are filled by felderBerechnen and not by the query. FormShow adds them as
// calculated fields and spaltenAufbauen locks them against typing. A name added here becomes a
// WideMemo field, as only AnzZusatzLehrer is singled out as an integer.
const char *const kBerechnet[] = {"AlleJahrgaenge", "AnzZusatzLehrer", "Klassen"};

// A missing connection and a failed select both give an empty list, so callers can loop over the
// result without a check but cannot tell a failure from a table without rows.
QList<QVariantList> kuZeilen(db::Connection *con, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    if (!con || !con->select(sql, rs, werte))
        return {};
    return rs.rows;
}

// A missing field is passed over silently, so the calculation also works on a dataset that has not
// received the extra columns.
void kuFeldSetzen(db::Dataset &ds, const char *name, const QVariant &wert)
{
    if (db::Field *f = ds.findField(QLatin1String(name)))
        f->setValue(wert);
}

} // namespace

// Only builds and connects the widgets; data is first read in FormShow. The filter controls use
// activated and clicked, which Qt sends for user actions only, so setting them from code does not
// start a reload by itself.
TFrm_Kurse::TFrm_Kurse(QWidget *parent) : TStammdatenEditor(QStringLiteral("TFrm_Kurse"), parent)
{
    setWindowTitle(QStringLiteral("Kurse bearbeiten"));
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *filter = new TFlowLayout;
    cbxAbschnitt = new QComboBox(layMain);
    cbxAbschnitt->setObjectName(QStringLiteral("cbxAbschnitt"));
    lucbxJahrgang = new QComboBox(layMain);
    lucbxJahrgang->setObjectName(QStringLiteral("lucbxJahrgang"));
    lucbxJahrgang->setMinimumWidth(80);
    btnFilterAus = new QPushButton(QStringLiteral("Filter auf Jahrgang ausschalten"), layMain);
    btnFilterAus->setObjectName(QStringLiteral("btnFilterAus"));
    chbOhneJahrgang = new QCheckBox(QStringLiteral("Auch Kurse ohne Jahrgang zeigen"), layMain);
    chbOhneJahrgang->setObjectName(QStringLiteral("chbOhneJahrgang"));
    cbxSortierung = new QComboBox(layMain);
    cbxSortierung->setObjectName(QStringLiteral("cbxSortierung"));
    cbxSortierung->addItems(KurseSortierungen());
    chbKlassenZeigen =
        new QCheckBox(QStringLiteral("Klassen, in denen ein Kurs belegt ist, anzeigen"), layMain);
    chbKlassenZeigen->setObjectName(QStringLiteral("chbKlassenZeigen"));
    // Each caption stays with its controls; the groups wrap where the pane is narrow.
    const auto gruppe = [&](std::initializer_list<QWidget *> teile) {
        // The inner layout makes this widget the parent of the caption and its controls, so the
        // flow layout can only move them as one block.
        auto *g = new QWidget(layMain);
        auto *gl = new QHBoxLayout(g);
        gl->setContentsMargins(0, 0, 12, 0);
        for (QWidget *w : teile)
            gl->addWidget(w);
        filter->addWidget(g);
    };
    gruppe({new QLabel(QStringLiteral("Abschnitt"), layMain), cbxAbschnitt});
    gruppe({new QLabel(QStringLiteral("Jahrgang"), layMain), lucbxJahrgang, btnFilterAus, chbOhneJahrgang});
    gruppe({new QLabel(QStringLiteral("Sortierung"), layMain), cbxSortierung});
    lay->addLayout(filter);

    // The many buttons wrap into a second row where the pane is narrow.
    auto *knoepfe = new TFlowLayout;
    const auto knopf = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), layMain);
        b->setObjectName(QLatin1String(name));
        knoepfe->addWidget(b);
        return b;
    };
    btnLoeschen = knopf("btnLoeschen", "Markierte Kurse löschen");
    btnLehrer = knopf("btnLehrer", "Weitere Lehrkräfte zuweisen");
    btnJahrgaenge = knopf("btnJahrgaenge", "Jahrgänge zuweisen");
    btnFortschreibungsart = knopf("btnFortschreibungsart", "Fortschreibungsart ändern");
    btnSchuelerAktualisieren = knopf("btnSchuelerAktualisieren", "Kursdaten bei Schülern aktualisieren");
    btnKopieren = knopf("btnKopieren", "Markierte Kurse kopieren");
    btnEinfuegen = knopf("btnEinfuegen", "Kurse einfügen");
    btnAllesMarkieren = knopf("btnAllesMarkieren", "Alles markieren");
    btnNeuSortieren = knopf("btnNeuSortieren", "Kurse neu sortieren");
    btnNeuLaden = knopf("btnNeuLaden", "Kurse neu laden");
    btnExcelExport = knopf("btnExcelExport", "Excel-Export");
    // Nothing has been copied yet, and whether sorting anew is allowed depends on the sort order;
    // freigaben decides both once the list is there.
    btnEinfuegen->setEnabled(false);
    btnNeuSortieren->setEnabled(false);
    lay->addLayout(knoepfe);
    auto *zeile2 = new QHBoxLayout;
    zeile2->addWidget(chbKlassenZeigen);
    zeile2->addStretch(1);
    lay->addLayout(zeile2);

    grdKurse = new DataGrid(layMain);
    grdKurse->setObjectName(QStringLiteral("grdKurse"));
    grdKurse->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a click toggles a row without a modifier key, so marked rows and the current
    // record are two separate things. MarkierteIDs reads the former, AktuelleID the latter.
    grdKurse->setSelectionMode(QAbstractItemView::MultiSelection);
    // The grid itself may only change rows. Inserting and deleting go through the dialogs that
    // NavigatorBeforeAction opens.
    grdKurse->setAllowedOperations(DataGrid::AllowUpdate);
    grdKurse->setRecordCountVisible(true);
    grdKurse->setSearchPanelVisible(false);
    grdKurse->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdKurse, 1);
    setHauptGrid(grdKurse);
    pmGrid = new QMenu(this);
    mniLoeschen = pmGrid->addAction(QStringLiteral("Markierte Kurse löschen"));
    mniLoeschen->setObjectName(QStringLiteral("mniLoeschen"));
    connect(mniLoeschen, &QAction::triggered, this, &TFrm_Kurse::MarkierteKurseLoeschen);
    connect(grdKurse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmGrid->popup(grdKurse->viewport()->mapToGlobal(p)); });

    connect(cbxAbschnitt, &QComboBox::activated, this, [this] { Neuladen(); });
    connect(lucbxJahrgang, &QComboBox::activated, this, [this] {
        // The empty first entry carries no data and converts to 0, which counts as no grade level
        // and switches both dependent controls off.
        const bool gewaehlt = lucbxJahrgang->currentData().toLongLong() > 0;
        btnFilterAus->setEnabled(gewaehlt);
        chbOhneJahrgang->setEnabled(gewaehlt);
        Neuladen();
    });
    // The combo box has no signal for Backspace or Delete, so eventFilter has to see its key
    // presses.
    lucbxJahrgang->installEventFilter(this);
    connect(btnFilterAus, &QPushButton::clicked, this, &TFrm_Kurse::FilterJahrgangAus);
    connect(chbOhneJahrgang, &QCheckBox::clicked, this, [this] { Neuladen(); });
    connect(cbxSortierung, &QComboBox::activated, this, [this](int i) { Sortieren(i); });
    connect(chbKlassenZeigen, &QCheckBox::clicked, this, &TFrm_Kurse::KlassenZeigen);
    connect(btnNeuSortieren, &QPushButton::clicked, this, &TFrm_Kurse::btnSortClick);
    connect(btnNeuLaden, &QPushButton::clicked, this, &TFrm_Kurse::btnNeuLadenClick);
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { btnExcelExportClick(); });
    connect(btnLoeschen, &QPushButton::clicked, this, &TFrm_Kurse::MarkierteKurseLoeschen);
    connect(btnLehrer, &QPushButton::clicked, this, &TFrm_Kurse::ZusatzLehrerClick);
    connect(btnJahrgaenge, &QPushButton::clicked, this, &TFrm_Kurse::JahrgaengeClick);
    connect(btnFortschreibungsart, &QPushButton::clicked, this, &TFrm_Kurse::FortschreibungsartClick);
    connect(btnSchuelerAktualisieren, &QPushButton::clicked, this, &TFrm_Kurse::KursdatenBeiSchuelernClick);
    connect(btnKopieren, &QPushButton::clicked, this, &TFrm_Kurse::KurseKopierenClick);
    connect(btnEinfuegen, &QPushButton::clicked, this, &TFrm_Kurse::KurseEinfuegenClick);
    connect(btnAllesMarkieren, &QPushButton::clicked, this, &TFrm_Kurse::AllesMarkierenClick);
}

TFrm_Kurse::~TFrm_Kurse()
{
    // FormClose clears m_gezeigt, so this reset is only for a window that is destroyed after
    // FormShow without having been closed.
    if (m_gezeigt && FListObj)
        FListObj->ResetCalcFields();
}

// A preset school form wins over the one of the own school; without a school object the answer is
// sfGY.
TSchulForm TFrm_Kurse::Schulform() const
{
    if (SchulformVorgabe)
        return *SchulformVorgabe;
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
}

// Null until FormShow has found the course list, so callers check the result.
db::Query *TFrm_Kurse::quelle() const
{
    return FListObj ? FListObj->Datenquelle() : nullptr;
}

// Passes a missing query on as a null connection, which kuZeilen accepts and answers with no rows.
db::Connection *TFrm_Kurse::verbindung() const
{
    db::Query *q = quelle();
    return q ? q->connection() : nullptr;
}

// The order matters: extra columns and the calculation callback first, then the lookup lists, then
// the grid, and last the section and filter that trigger the first load. If the list is not a
// TKurs or has no query, the method stops before any of this.
void TFrm_Kurse::FormShow()
{
    FListObj = dynamic_cast<TKurs *>(Liste());
    db::Query *q = quelle();
    if (!FListObj || !q)
        return;
    setWindowTitle(KurseTitel(Schulform()));
    // The editor's own columns join the query's table columns before it opens again.
    if (auto *dmq = dynamic_cast<TDMQuery *>(q)) {
        // Checked first so that the query is closed only if a column is really missing. When the
        // window is shown again on the same query, the columns are already there and it stays as
        // it is.
        bool fehlt = false;
        for (const char *name : kBerechnet)
            fehlt = fehlt || !dmq->findField(QLatin1String(name));
        if (fehlt) {
            dmq->close();
            for (const char *name : kBerechnet)
                if (!dmq->findField(QLatin1String(name)))
                    dmq->addField(QLatin1String(name),
                                  QByteArrayView(name) == "AnzZusatzLehrer" ? db::FieldType::Integer
                                                                            : db::FieldType::WideMemo,
                                  0, db::FieldKind::Calculated);
        }
    }
    // Has to be in place before the load further down so that its rows get their calculated
    // values. The callback holds a pointer to this window, which is why FormClose removes it.
    q->onCalcFields = [this](db::Dataset &ds) { felderBerechnen(ds); };
    FListObj->SetActiveCatalogObject();
    FListObj->MainGrID = grdKurse;
    FListObj->setSortierArt(0);
    // Must run before setAbschnittID, which searches the filled section box, and before the
    // calculation and column setup, which both use m_sichtbareJahrgaenge.
    listenLesen();
    grdKurse->setDataset(q);
    // Without this, a second showing would add another connection and the columns would be set up
    // twice after every reset.
    disconnect(m_modelReset);
    m_modelReset =
        connect(grdKurse->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    m_gezeigt = true;
    // Without a school object the ID is 0, which matches no section; the box then shows no choice
    // and Neuladen returns without loading.
    setAbschnittID(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
    // Also does the first load, because it ends in Neuladen.
    FilterJahrgangAus();
    {
        const QSignalBlocker sperre(cbxSortierung);
        cbxSortierung->setCurrentIndex(FListObj->SortierArt());
    }
    // Called directly too, so that titles and value lists do not depend on a model reset having
    // come after the connection above.
    spaltenAufbauen();
    freigaben();
    TStammdatenEditor::FormShow();
}

// Turns the read-only state into the state of grid, buttons and menu. It has to run again whenever
// the sort order changes, as Sortieren does, because sorting anew is free only for certain orders.
void TFrm_Kurse::freigaben()
{
    const TKurseFreigaben f = KurseFreigaben(NurLesen());
    grdKurse->setReadOnly(!f.bearbeiten);
    btnKopieren->setEnabled(f.kopieren);
    btnLoeschen->setEnabled(f.loeschen);
    mniLoeschen->setEnabled(f.loeschen);
    btnJahrgaenge->setEnabled(f.jahrgaenge);
    for (QPushButton *b : {btnLehrer, btnFortschreibungsart, btnSchuelerAktualisieren, btnAllesMarkieren})
        b->setEnabled(f.bearbeiten);
    // Pasting needs both the right to copy and at least one course in slKurse.
    btnEinfuegen->setEnabled(f.kopieren && !slKurse.isEmpty());
    btnNeuSortieren->setEnabled(f.bearbeiten && FListObj && KurseNeuSortierenFrei(FListObj->SortierArt()));
}

void TFrm_Kurse::listenLesen()
{
    db::Connection *c = verbindung();
    {
        const QSignalBlocker sperre(cbxAbschnitt);
        cbxAbschnitt->clear();
        for (const QVariantList &r :
             kuZeilen(c, QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr "
                                        "desc, Abschnitt desc")))
            cbxAbschnitt->addItem(QStringLiteral("%1/%2, %3. Abschnitt")
                                      .arg(r.at(1).toInt())
                                      .arg((r.at(1).toInt() + 1) % 100, 2, 10, QLatin1Char('0'))
                                      .arg(r.at(2).toInt()),
                                  r.at(0));
    }
    m_sichtbareJahrgaenge.clear();
    // Kept in a member because three places use it: the filter box below, the grid's value list
    // and the text for several grade levels in felderBerechnen.
    for (const QVariantList &r : kuZeilen(
             c,
             QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge where Sichtbar=? order by "
                            "Sortierung, ID"),
             {QStringLiteral("+")}))
        m_sichtbareJahrgaenge.append({r.at(0).toLongLong(), r.at(1).toString()});
    const QSignalBlocker sperre(lucbxJahrgang);
    lucbxJahrgang->clear();
    // The entry for no filter. Its empty data converts to 0, and setJahrgangID falls back to this
    // index 0 for an ID it cannot find.
    lucbxJahrgang->addItem(QString(), QVariant());
    for (const auto &[id, krz] : std::as_const(m_sichtbareJahrgaenge))
        lucbxJahrgang->addItem(krz, id);
}

// Runs after every model reset as well as on direct calls, so it sets position, title and
// visibility of the columns outright and gives the same result however often it is called.
void TFrm_Kurse::spaltenAufbauen()
{
    db::Dataset *q = grdKurse->dataset();
    db::Connection *c = verbindung();
    if (!q)
        return;
    QHeaderView *h = grdKurse->horizontalHeader();
    QSet<int> gezeigt;
    // Counts only fields that exist, so a missing one leaves no gap: without SchulNr, KursartAllg
    // would move from position 6 to 5.
    int ziel = 0;
    for (const KursSpalte &s : kKursSpalten) {
        const QString name = QLatin1String(s.feld);
        const int spalte = q->fieldIndex(name);
        if (spalte < 0)
            continue;
        grdKurse->setColumnTitle(name, QString::fromUtf8(s.titel));
        gezeigt.insert(spalte);
        // moveSection works with visual positions while fieldIndex gives the logical one, hence
        // the conversion. Filling from left to right leaves the columns already placed untouched.
        h->moveSection(h->visualIndex(spalte), ziel++);
    }
    // Hides whatever kKursSpalten does not list. Hidden fields such as ID stay in the dataset,
    // where MarkierteIDs reads them.
    for (int col = 0; col < q->fieldCount(); ++col)
        grdKurse->setColumnHidden(col, !gezeigt.contains(col));
    // Has to follow the loop above, which shows every listed column, including this one.
    if (const int k = q->fieldIndex(QStringLiteral("Klassen")); k >= 0)
        grdKurse->setColumnHidden(k, !m_klassen);
    for (const char *name : kBerechnet)
        if (db::Field *f = q->findField(QLatin1String(name)))
            f->setReadOnly(true);

    // The first selected column is the value stored in the field, the second the text shown for
    // it.
    const auto liste = [&](const char *feld, const QString &sql, const QVariantList &werte = {}) {
        DataGrid::ValueList l;
        for (const QVariantList &r : kuZeilen(c, sql, werte))
            l.append({r.at(0).toString(), r.at(1).toString()});
        grdKurse->setValueList(QLatin1String(feld), l);
    };
    DataGrid::ValueList jg;
    for (const auto &[id, krz] : std::as_const(m_sichtbareJahrgaenge))
        jg.append({QString::number(id), krz});
    grdKurse->setValueList(QStringLiteral("Jahrgang_ID"), jg);
    liste("Fach_ID", QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher order by FachKrz"));
    liste("SchulNr", QStringLiteral("select SchulNr, Kuerzel from K_Schule where Kuerzel is not null and "
                                    "Kuerzel<>'' order by Kuerzel"));
    // The same column is selected twice because here the stored value is also the text to show.
    liste("KursartAllg", QStringLiteral("select KursartAllg, KursartAllg from EigeneSchule_KursartAllg where "
                                        "KursartAllg is not null order by Sortierung, KursartAllg"));
    liste("Lehrer_ID", QStringLiteral("select ID, Kuerzel from K_Lehrer where Sichtbar=? order by Kuerzel"),
          {QStringLiteral("+")});
    DataGrid::ValueList arten;
    for (const TFortschreibungsart &a : Fortschreibungsarten())
        arten.append({QString(a.key), QString::fromUtf8(a.gitter)});
    grdKurse->setValueList(QStringLiteral("Fortschreibungsart"), arten);
}

// The query's calculation callback. Each call for a course with an ID costs one count query, and a
// second, larger one when the classes are shown; that is why the classes are computed only on
// request.
void TFrm_Kurse::felderBerechnen(db::Dataset &ds)
{
    db::Field *id = ds.findField(QStringLiteral("ID"));
    db::Field *jg = ds.findField(QStringLiteral("Jahrgang_ID"));
    db::Field *liste = ds.findField(QStringLiteral("Jahrgaenge"));
    if (!id)
        return;
    const QString alle = KursAlleJahrgaenge(liste ? liste->asString() : QString(),
                                            jg && !jg->isNull() ? jg->asInteger() : 0, m_sichtbareJahrgaenge);
    // An empty text is stored as null, so the column has no value instead of an empty string.
    kuFeldSetzen(ds, "AlleJahrgaenge", alle.isEmpty() ? QVariant() : QVariant(alle));
    db::Connection *c = verbindung();
    // A row without an ID, such as one not stored yet, has nothing to count; its last two columns
    // are left alone.
    if (!c || id->isNull())
        return;
    kuFeldSetzen(
        ds, "AnzZusatzLehrer",
        c->scalar(QStringLiteral("select count(*) from KursLehrer where Kurs_ID=?"), {id->value()}).toInt());
    if (!m_klassen)
        return;
    // Distinct is needed because a class would otherwise appear once for each of its students in
    // the course. The classes 7a and 7b end up as "7a,7b".
    QStringList klassen;
    for (const QVariantList &r :
         kuZeilen(c,
                  QStringLiteral(
                      "select distinct K.Klasse from Klassen K, SchuelerLernabschnittsdaten A, Schueler S "
                      "where exists (select L.ID from SchuelerLeistungsdaten L where L.Abschnitt_ID=A.ID "
                      "and L.Kurs_ID=?) and A.WechselNr=0 and S.ID=A.Schueler_ID and S.Geloescht=? and "
                      "S.Status=2 and K.ID=A.Klassen_ID order by K.Klasse"),
                  {id->asInteger(), QStringLiteral("-")}))
        klassen << r.at(0).toString();
    kuFeldSetzen(ds, "Klassen", klassen.join(QLatin1Char(',')));
}

// Gives 0 when no section is chosen, since empty data converts to 0; Neuladen takes that as a
// reason not to load.
qint64 TFrm_Kurse::AbschnittID() const
{
    return cbxAbschnitt->currentData().toLongLong();
}

// Only moves the choice; the caller has to call Neuladen. An unknown ID gives index -1 and so
// clears the box.
void TFrm_Kurse::setAbschnittID(qint64 id)
{
    const int i = cbxAbschnitt->findData(id);
    cbxAbschnitt->setCurrentIndex(i);
}

// Keeps the two dependent controls in step with the choice, which the signal handler does only for
// user input. It does not reload; that is left to the caller.
void TFrm_Kurse::setJahrgangID(qint64 id)
{
    const int i = lucbxJahrgang->findData(id);
    lucbxJahrgang->setCurrentIndex(i < 0 ? 0 : i);
    btnFilterAus->setEnabled(id > 0);
    chbOhneJahrgang->setEnabled(id > 0);
}

// The common end of filter changes and of most commands. It reads section, grade level and check
// box anew each time, so callers set the controls first and pass nothing.
void TFrm_Kurse::Neuladen()
{
    const qint64 sja = AbschnittID();
    if (!FListObj || sja <= 0)
        return;
    const QString arg =
        KurseJahrgangArgument(lucbxJahrgang->currentData().toLongLong(), chbOhneJahrgang->isChecked());
    // Override cursors are stacked, so this call needs exactly one matching restore below; an
    // early return in between would leave the wait cursor on.
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FListObj->FilterNeuAnwenden();
    FListObj->SetzeFilter(int(sja), arg, QString(), QString());
    if (QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    // After a reload the same row can hold another course, so old marks must not stay. Commands
    // therefore read MarkierteIDs before they come here.
    grdKurse->clearSelection();
}

// Ticking the box from code sends no clicked signal, so this method loads once and not twice.
void TFrm_Kurse::FilterJahrgangAus()
{
    setJahrgangID(0);
    chbOhneJahrgang->setChecked(true);
    Neuladen();
}

bool TFrm_Kurse::eventFilter(QObject *objekt, QEvent *ereignis)
{
    // Backspace or Delete in the grade-level choice clears it.
    if (objekt == lucbxJahrgang && ereignis->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent *>(ereignis)->key();
        if (taste == Qt::Key_Backspace || taste == Qt::Key_Delete) {
            // Unlike the filter button, this leaves the check box for courses without a grade
            // level as it was.
            setJahrgangID(0);
            Neuladen();
            // Marks the key as handled, so the combo box does not act on it as well.
            return true;
        }
    }
    return TStammdatenEditor::eventFilter(objekt, ereignis);
}

// The flag has to be set before the reload, because felderBerechnen reads it for each row. The
// columns are set up afterwards to show or hide the classes, and the ID is noted first so the same
// course can be found again.
void TFrm_Kurse::KlassenZeigen(bool an)
{
    m_klassen = an;
    chbKlassenZeigen->setChecked(an);
    const qint64 id = AktuelleID();
    Neuladen();
    spaltenAufbauen();
    GeheZu(id);
}

// The list must know the new order before freigaben asks it whether sorting anew is allowed. Calls
// before FormShow and negative values are ignored.
void TFrm_Kurse::Sortieren(int sortierArt)
{
    if (!FListObj || !m_gezeigt || sortierArt < 0)
        return;
    FListObj->setSortierArt(sortierArt);
    {
        const QSignalBlocker sperre(cbxSortierung);
        cbxSortierung->setCurrentIndex(sortierArt);
    }
    freigaben();
    Neuladen();
}

void TFrm_Kurse::btnSortClick()
{
    // Checked here although the button is disabled in that case, because AktionAusfuehren reaches
    // this method without the button.
    if (!FListObj || NurLesen())
        return;
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Gets the section only; neither marks nor the grade-level filter are passed on.
    FListObj->NeuSortieren(int(AbschnittID()));
    if (QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    Neuladen();
    util::MessageDialog(QStringLiteral("Fertig"), util::mtInformation, util::mbOK);
}

void TFrm_Kurse::btnNeuLadenClick()
{
    if (!FListObj)
        return;
    FListObj->EinlesenNeuErzwingen();
    Neuladen();
    // Closing and opening makes the lookup query read its rows again; only then can the lists that
    // hang on it be refreshed.
    if (db::Query *lookup = FListObj->LookupDatenquelle()) {
        lookup->close();
        lookup->open();
        masterdata::LookupListenAktualisieren(lookup);
    }
}

// The base class may refuse first. Inserting and deleting are then done here through dialogs, and
// false keeps the navigator from carrying out its own action on top.
bool TFrm_Kurse::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    if (!TStammdatenEditor::NavigatorBeforeAction(aktion))
        return false;
    if (aktion == TEditorNavAktion::Einfuegen) {
        NavigatorEinfuegen();
        return false;
    }
    if (aktion == TEditorNavAktion::Loeschen) {
        NavigatorLoeschen(nullptr);
        return false;
    }
    return true;
}

// Deletes for the current course only, whatever is marked. The optional result is set to false at
// the start, so each early return reports that the course still exists.
void TFrm_Kurse::NavigatorLoeschen(bool *kursLoeschen)
{
    const qint64 id = AktuelleID();
    if (kursLoeschen)
        *kursLoeschen = false;
    if (!FListObj || id <= 0 || NurLesen())
        return;
    TFrm_KurseLoeschen dlg(this);
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.LoeschArt() == 0)
        return;
    // The course row goes with its extra teachers and combinations in the same transaction as the
    // students' rows.
    const bool kurs = dlg.LoeschArt() & TKurs::LoeschKurs;
    FListObj->AusgewaehlTeloeschen(QString::number(id), dlg.LoeschArt(), kurs);
    if (kursLoeschen)
        *kursLoeschen = kurs;
    FListObj->EinlesenNeuErzwingen();
    Neuladen();
    // If only other data was removed, the course is still there and becomes current again.
    if (!kurs)
        GeheZu(id);
}

// The dialog does the insert itself; an ID above 0 is the sign that a new course exists, which is
// then made current after the reload.
void TFrm_Kurse::NavigatorEinfuegen()
{
    if (!FListObj || NurLesen())
        return;
    TFrm_NeuerKurs dlg(verbindung(), Schulform(), this);
    dlg.setJahrgang_IDs(QString());
    dlg.setSchuljahresabschnitts_ID(AbschnittID());
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.NeuerKurs_ID() <= 0)
        return;
    FListObj->EinlesenNeuErzwingen();
    Neuladen();
    GeheZu(dlg.NeuerKurs_ID());
}

// Works on marked rows only and does not fall back to the current course, unlike the commands that
// use befehlsZiele. The user first confirms the deletion and then chooses what it covers.
void TFrm_Kurse::MarkierteKurseLoeschen()
{
    if (!FListObj || NurLesen())
        return;
    const QList<qint64> ids = MarkierteIDs();
    if (ids.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine Kurse markiert"), util::mtError, util::mbOK);
        return;
    }
    if (util::MessageDialog(QStringLiteral("Markierte Kurse löschen?"), util::mtConfirmation,
                            util::mbYesNo) != util::mrYes)
        return;
    TFrm_KurseLoeschen dlg(this);
    if (ui::execModal(&dlg) == QDialog::Accepted && dlg.LoeschArt() != 0) {
        QStringList liste;
        for (qint64 id : ids)
            liste << QString::number(id);
        // The list takes the IDs as one text: 12 and 15 become "12,15".
        FListObj->AusgewaehlTeloeschen(liste.join(QLatin1Char(',')), dlg.LoeschArt(), true);
        FListObj->EinlesenNeuErzwingen();
        Neuladen();
    }
    // Also reached when the second dialog is cancelled, so the marks are gone then too; a No to
    // the first question keeps them.
    grdKurse->clearSelection();
}

// Returns the current course, or 0 if the command must not go on, so callers test it before
// opening a dialog. ZustandPruefen stands last in the condition, so nothing is posted when the
// window is read-only or no course is current.
qint64 TFrm_Kurse::befehlBeginnen()
{
    // A pending edit of the grid is posted before a statement changes the rows.
    const qint64 id = AktuelleID();
    if (!FListObj || id <= 0 || NurLesen() || !FListObj->ZustandPruefen())
        return 0;
    return id;
}

// Marks count only from two rows up. With current course 9, marks 7 and 8 give 7 and 8, but a
// single mark 7 gives 9.
QList<qint64> TFrm_Kurse::befehlsZiele(const QList<qint64> &markiert, qint64 aktuell)
{
    return markiert.size() > 1 ? markiert : QList<qint64>{aktuell};
}

// Works on the current course only. The dialog stores its rows itself, so its result is not
// needed, and the reload brings the number of extra teachers up to date.
void TFrm_Kurse::ZusatzLehrerClick()
{
    const qint64 id = befehlBeginnen();
    if (id <= 0)
        return;
    TFrm_KursLehrer dlg(verbindung(), id, this);
    ui::execModal(&dlg);
    Neuladen();
    GeheZu(id);
}

void TFrm_Kurse::JahrgaengeClick()
{
    const qint64 id = befehlBeginnen();
    db::Query *q = quelle();
    if (id <= 0 || !q)
        return;
    // Read before the dialog and the reload, since Neuladen clears the marks.
    const QList<qint64> markiert = MarkierteIDs();
    TFrm_KursJahrgaenge dlg(verbindung(), this);
    db::Field *jg = q->findField(QStringLiteral("Jahrgang_ID"));
    dlg.setWindowTitle(
        KursJahrgaengeTitel(int(markiert.size()), q->fieldByName(QStringLiteral("KurzBez"))->asString()));
    // The ticks come from the current course even if several are marked, while the chosen levels
    // go to every target course.
    dlg.setJahrgang_IDs(KursJahrgaengePreselect(q->fieldByName(QStringLiteral("Jahrgaenge"))->asString(),
                                                jg && !jg->isNull() ? jg->asInteger() : 0));
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    QList<qint64> jahrgaenge;
    TKursOperationen::IdListe(dlg.Jahrgang_IDs(), jahrgaenge);
    TKursOperationen op(verbindung());
    if (!op.JahrgaengeSetzen(befehlsZiele(markiert, id), jahrgaenge))
        Fehler(QStringLiteral("Die Jahrgänge konnten nicht zugewiesen werden: %1").arg(op.Fehler()));
    // Done after a failure as well, so that the grid shows what is really stored.
    FListObj->EinlesenNeuErzwingen();
    Neuladen();
    GeheZu(id);
}

void TFrm_Kurse::FortschreibungsartClick()
{
    const qint64 id = befehlBeginnen();
    if (id <= 0)
        return;
    const QList<qint64> markiert = MarkierteIDs();
    TFrm_Fortschreibungsart dlg(this);
    // OK without a chosen kind gives a null character; nothing is written then.
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.Fortschreibungsart().isNull())
        return;
    TKursOperationen op(verbindung());
    if (!op.FortschreibungsartSetzen(befehlsZiele(markiert, id), dlg.Fortschreibungsart()))
        Fehler(QStringLiteral("Die Fortschreibungsart konnte nicht geändert werden: %1").arg(op.Fehler()));
    Neuladen();
    GeheZu(id);
}

void TFrm_Kurse::KursdatenBeiSchuelernClick()
{
    const qint64 id = befehlBeginnen();
    if (id <= 0)
        return;
    const QList<qint64> markiert = MarkierteIDs();
    TKursOperationen op(verbindung());
    if (!op.KursdatenBeiSchuelern(befehlsZiele(markiert, id)))
        Fehler(QStringLiteral("Die Kursdaten konnten nicht zu den Schülern übertragen werden: %1")
                   .arg(op.Fehler()));
    // The grid is not reloaded here, so the marks stay; only the position is restored.
    GeheZu(id);
}

// Puts the courses into slKurse, replacing an earlier copy. The user then picks another section
// and pastes; the list lasts until the window closes.
void TFrm_Kurse::KurseKopierenClick()
{
    qint64 sja = 0;
    if (!KurseAbschnittGueltig(cbxAbschnitt->currentData().toString(), sja)) {
        util::MessageDialog(QStringLiteral("Falsche Angaben"), util::mtError, util::mbOK);
        return;
    }
    if (!FListObj || NurLesen())
        return;
    FSJA_ID_von = sja;
    QList<qint64> ids = MarkierteIDs();
    // The current course stands in only if nothing is marked, so a single mark counts here, unlike
    // in befehlsZiele.
    if (ids.isEmpty() && AktuelleID() > 0)
        ids << AktuelleID();
    TKursOperationen op(verbindung());
    slKurse = op.KurseKopieren(ids);
    grdKurse->clearSelection();
    util::MessageDialog(QStringLiteral("Kurse in Zwischenspeicher übernommen"), util::mtInformation,
                        util::mbOK);
    btnEinfuegen->setEnabled(!slKurse.isEmpty());
}

// The target is the section chosen at the moment of pasting, not the one noted when copying.
void TFrm_Kurse::KurseEinfuegenClick()
{
    qint64 sja = 0;
    if (!KurseAbschnittGueltig(cbxAbschnitt->currentData().toString(), sja)) {
        util::MessageDialog(QStringLiteral("Falsche Angaben"), util::mtError, util::mbOK);
        return;
    }
    if (!FListObj || NurLesen())
        return;
    FSJA_ID_nach = sja;
    TKursOperationen op(verbindung());
    const bool ok = op.KurseEinfuegen(slKurse, FSJA_ID_nach);
    // The reload comes before the message and regardless of the result, so the user reads the
    // message with the current rows behind it.
    FListObj->EinlesenNeuErzwingen();
    Neuladen();
    if (ok)
        util::MessageDialog(QStringLiteral("Kurse eingefügt"), util::mtInformation, util::mbOK);
    else
        util::MessageDialog(
            QStringLiteral("Fehler...evtl. sind Kurse schon kopiert worden\n\n%1").arg(op.Fehler()),
            util::mtError, util::mbOK);
    btnEinfuegen->setEnabled(false);
}

void TFrm_Kurse::AllesMarkierenClick()
{
    grdKurse->selectAll();
}

QList<qint64> TFrm_Kurse::MarkierteIDs() const
{
    QList<qint64> ids;
    db::Dataset *q = grdKurse->dataset();
    const int id = q ? q->fieldIndex(QStringLiteral("ID")) : -1;
    if (id < 0 || !grdKurse->selectionModel())
        return ids;
    QList<int> zeilen;
    for (const QModelIndex &i : grdKurse->selectionModel()->selectedRows())
        zeilen << i.row();
    // The selection model does not promise grid order, so sorting the row numbers makes the IDs
    // follow the rows from top to bottom.
    std::sort(zeilen.begin(), zeilen.end());
    for (int z : std::as_const(zeilen)) {
        bool zahl = false;
        const qint64 wert = q->rowValue(z, id).toLongLong(&zahl);
        // Leaves out rows whose ID is empty or not a number, and keeps an ID only once.
        if (zahl && !ids.contains(wert))
            ids << wert;
    }
    return ids;
}

// 0 stands for no course: no query, a closed or empty one, or a row without an ID. Callers test
// for values above 0.
qint64 TFrm_Kurse::AktuelleID() const
{
    db::Query *q = quelle();
    if (!q || !q->isActive() || q->recordCount() == 0)
        return 0;
    db::Field *f = q->findField(QStringLiteral("ID"));
    return f && !f->isNull() ? f->asInteger() : 0;
}

// A course that is no longer in the rows, for instance because its new grade level falls outside
// the filter, is not reported.
void TFrm_Kurse::GeheZu(qint64 id)
{
    db::Query *q = quelle();
    if (q && q->isActive() && id > 0)
        q->locate(QStringLiteral("ID"), id);
}

bool TFrm_Kurse::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_Extras_Kurse_Load")) {
        btnNeuLadenClick();
        return true;
    }
    if (aktion == QLatin1String("Act_Extras_Kurse_Sort")) {
        btnSortClick();
        return true;
    }
    if (aktion.startsWith(QLatin1String("Sortieren:"))) {
        bool zahl = false;
        // The prefix has 10 characters, so "Sortieren:2" gives 2. Text that is no number returns
        // false without asking the base class.
        const int art = aktion.mid(10).toInt(&zahl);
        if (zahl)
            Sortieren(art);
        return zahl;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}

bool TFrm_Kurse::FormCloseQuery()
{
    if (!FListObj)
        return true;
    const bool ok = TStammdatenEditor::FormCloseQuery();
    if (!ok)
        BreitenSpeichern();
    return ok;
}

// Undoes what FormShow set on the list.
void TFrm_Kurse::FormClose()
{
    if (FListObj) {
        // The callback goes first, so that switching the filter off below no longer runs this
        // window's calculation for the rows.
        if (db::Query *q = quelle())
            q->onCalcFields = {};
        FListObj->ResetCalcFields();
        FListObj->FilterNeuAnwenden();
        FListObj->FilterAus();
        FListObj->OnSortingChanged = nullptr;
        FListObj->UNregisterControls();
        // Cleared only if the list still points to this grid; another grid entered in the meantime
        // keeps its place.
        if (FListObj->MainGrID == grdKurse)
            FListObj->MainGrID = nullptr;
        if (db::Query *lookup = FListObj->LookupDatenquelle()) {
            lookup->close();
            lookup->open();
            masterdata::LookupListenAktualisieren(lookup);
        }
    }
    slKurse.clear();
    // Tells the destructor that the reset has already been done.
    m_gezeigt = false;
    TStammdatenEditor::FormClose();
}
