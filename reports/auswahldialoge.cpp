/*
 * Lets the user tick classes, year levels or person groups and narrows a report's query to the
 * ticked records. Each choice takes the same path: a Laden function opens the query unfiltered by
 * ID and collects the entries, a modal dialog shows them with check boxes, and an Uebernehmen
 * function reopens the same query for the ticked IDs. A cancel returns false and leaves the query
 * on the first statement. The dialogs share a base class that keeps the window geometry in the
 * user's settings. A static initialiser hands the registration function to TdmPipelines, and that
 * function sets one open handler per choice.
 */
#include "reports/auswahldialoge.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "ui/modalhook.h"

namespace reports {

namespace {

void auswahlFehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}

// Each dialog appends its own key, such as "KlassenAuswahl\", so the saved geometries do not
// overwrite each other.
const QString PlatzBasis = QStringLiteral("Software\\Tessil2000\\RepOrting\\");
// Used for loading and for the filtered reopening, so both deliver the same columns.
// PersonengruppenUebernehmen() appends a WHERE clause, so the text must not end in an ORDER BY.
const QString GruppenBasis = QStringLiteral("SELECT ID,Gruppenname,Zusatzinfo FROM Personengruppen");

// Ties the override cursor to a scope, so early returns restore it too. Qt keeps these cursors on
// a stack and each set needs exactly one restore; a copy would restore twice, hence the deleted
// copy operations.
struct AuswahlWarteCursor
{
    AuswahlWarteCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~AuswahlWarteCursor() { QGuiApplication::restoreOverrideCursor(); }
    AuswahlWarteCursor(const AuswahlWarteCursor &) = delete;
    AuswahlWarteCursor &operator=(const AuswahlWarteCursor &) = delete;
};

// "?,?,?" for n values.
QString platzhalter(qsizetype n)
{
    // For n = 0 the result is empty and the statement would read "in ()", which many databases
    // reject. Callers therefore need at least one ID.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QVariantList alsWerte(const QList<int> &ids)
{
    QVariantList out;
    for (int id : ids)
        out << id;
    return out;
}

// Replaces whatever the query had open with a new statement. The values belong to the "?" marks in
// order, so their number must match the marks. On false the caller can read the reason from
// query.lastError().
bool neuOeffnen(db::Query &query, const QString &sql, const QVariantList &werte)
{
    query.close();
    query.setParamCheck(false);
    query.setSql(sql);
    query.setPositionalParams(werte);
    return query.open();
}

} // namespace

namespace auswahl {

// Both output lists are cleared first, so after a failed open they are empty and not left over
// from an earlier call. The loop leaves the query at its end; KlassenUebernehmen() reopens it
// later.
bool KlassenLaden(db::Query &query, TdmReports &dm, QList<TAuswahlEintrag> &eintraege,
                  QStringList &sortFelder)
{
    eintraege.clear();
    sortFelder.clear();
    if (!neuOeffnen(query,
                    QStringLiteral("SELECT * FROM Klassen WHERE Sichtbar=? and Schuljahresabschnitts_ID=? "
                                   "order by Klasse"),
                    {QStringLiteral("+"), dm.SJA_ID_Aktuell()}))
        return false;
    // Only data fields are offered for sorting, because the chosen name ends up in the ORDER BY of
    // a statement that the database runs.
    for (int i = 0; i < query.fieldCount(); ++i) {
        if (query.field(i)->isDataField())
            sortFelder << query.field(i)->fieldName();
    }
    sortFelder.sort(Qt::CaseInsensitive);
    for (query.first(); !query.eof(); query.next()) {
        TAuswahlEintrag e;
        e.ID = query.fieldByName(QStringLiteral("ID"))->asInteger();
        e.Text = query.fieldByName(QStringLiteral("Klasse"))->asString();
        // The value is added in brackets only if there is one: class "5a" with "Mei" is listed as
        // "5a (Mei)", without a value as "5a".
        const QString kuerzel = dm.KlassenlehrerWert(e.ID, 1, QStringLiteral("Kuerzel"));
        if (!kuerzel.isEmpty())
            e.Text += QStringLiteral(" (") + kuerzel + QLatin1Char(')');
        eintraege << e;
    }
    return true;
}

bool KlassenUebernehmen(db::Query &query, const QList<int> &ids, const QString &sortFeld,
                        const QStringList &sortFelder)
{
    // The field name goes into the statement text: only one of the listed names.
    QString feld = QStringLiteral("Klasse");
    // A column name cannot be bound to a "?", so the requested name only selects an entry from the
    // list and the list's own spelling is used. A name that is not found leaves the order at
    // "Klasse".
    for (const QString &f : sortFelder) {
        if (f.compare(sortFeld, Qt::CaseInsensitive) == 0)
            feld = f;
    }
    // With three IDs and the default order the text ends in "where ID in (?,?,?) order by Klasse".
    // The two-argument arg() fills both places in one pass, so inserted text is not searched for
    // place markers again.
    const QString sql = QStringLiteral("Select * from Klassen where ID in (%1) order by %2")
                            .arg(platzhalter(ids.size()), feld);
    // A failed open is reported to the user right here; the return value is true in either case.
    if (!neuOeffnen(query, sql, alsWerte(ids)))
        ui::plainErrorBox(query.lastError());
    return true;
}

// Reads the entries in InternKrz order, the same order JahrgaengeUebernehmen() uses, so the
// records follow the sequence seen in the dialog.
bool JahrgaengeLaden(db::Query &query, QList<TAuswahlEintrag> &eintraege)
{
    eintraege.clear();
    if (!neuOeffnen(query, QStringLiteral("SELECT * FROM EigeneSchule_Jahrgaenge ORDER BY InternKrz"), {}))
        return false;
    for (query.first(); !query.eof(); query.next())
        eintraege << TAuswahlEintrag{query.fieldByName(QStringLiteral("ID"))->asInteger(),
                                     query.fieldByName(QStringLiteral("InternKrz"))->asString()};
    return true;
}

// Needs at least one ID; JahrgangsAuswahlZeigen() returns before this call when nothing is ticked.
bool JahrgaengeUebernehmen(db::Query &query, const QList<int> &ids)
{
    const QString sql =
        QStringLiteral("select * from EigeneSchule_Jahrgaenge where ID in (%1) order by InternKrz")
            .arg(platzhalter(ids.size()));
    if (!neuOeffnen(query, sql, alsWerte(ids)))
        ui::plainErrorBox(query.lastError());
    return true;
}

bool PersonengruppenLaden(db::Query &query, QList<TAuswahlEintrag> &eintraege)
{
    eintraege.clear();
    if (!neuOeffnen(query, GruppenBasis, {}))
        return false;
    for (query.first(); !query.eof(); query.next())
        eintraege << TAuswahlEintrag{query.fieldByName(QStringLiteral("ID"))->asInteger(),
                                     query.fieldByName(QStringLiteral("Gruppenname"))->asString()};
    return true;
}

// An empty list is allowed here, unlike for classes and year levels. It becomes "WHERE ID in (?)"
// with the value -1, so the query opens with no records and the statement stays valid.
bool PersonengruppenUebernehmen(db::Query &query, const QList<int> &ids)
{
    // No mark: -1, which no group has.
    const QList<int> werte = ids.isEmpty() ? QList<int>{-1} : ids;
    const QString sql =
        GruppenBasis + QStringLiteral(" WHERE ID in (") + platzhalter(werte.size()) + QLatin1Char(')');
    if (!neuOeffnen(query, sql, alsWerte(werte)))
        auswahlFehler(QStringLiteral("Fehler beim Öffnen der Personen-Abfrage!\n") + query.lastError());
    return true;
}

} // namespace auswahl

// --- the dialogs

TAuswahlDialog::TAuswahlDialog(QWidget *parent, const QString &caption, const QString &platzSchluessel)
    : QDialog(parent), m_platz(PlatzBasis + platzSchluessel)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // The header area starts hidden and then takes no space in the layout. TfrmKlassenSel puts its
    // sort box there and shows it.
    m_kopf = new QWidget(this);
    m_kopf->hide();
    layout->addWidget(m_kopf);
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("Liste"));
    layout->addWidget(m_liste, 1);
    auto *knoepfe = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("&Alle"), this);
    btnAlle->setObjectName(QStringLiteral("btnAlle"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnAbOrt = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbOrt->setObjectName(QStringLiteral("btnAbOrt"));
    knoepfe->addWidget(btnAlle);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnOk);
    knoepfe->addWidget(btnAbOrt);
    layout->addLayout(knoepfe);
    connect(btnAlle, &QPushButton::clicked, this, &TAuswahlDialog::btnAlleClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbOrt, &QPushButton::clicked, this, &QDialog::reject);
    // This size counts only until a geometry has been saved; stored values are applied afterwards
    // and replace it.
    resize(300, 380);

    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, m_platz));
    const QByteArray geometry =
        settings->value(util::RegValueName(*settings, QStringLiteral("Geometry"))).toByteArray();
    settings->endGroup();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

TAuswahlDialog::~TAuswahlDialog() = default;

// Can be called again: clear() deletes the old items, and each new one is owned by the list
// through its constructor argument. Updates are switched off meanwhile so that the list is not
// repainted for each row.
void TAuswahlDialog::Fuellen(const QList<TAuswahlEintrag> &eintraege)
{
    m_liste->setUpdatesEnabled(false);
    m_liste->clear();
    for (const TAuswahlEintrag &e : eintraege) {
        auto *item = new QListWidgetItem(e.Text, m_liste);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the flag alone would not be
        // enough.
        item->setCheckState(Qt::Unchecked);
        // The ID travels with the row, so MarkierteIDs() does not depend on the displayed text.
        item->setData(Qt::UserRole, e.ID);
    }
    m_liste->setUpdatesEnabled(true);
}

// The IDs come back in list order, not in the order of ticking. The result is empty if nothing is
// ticked.
QList<int> TAuswahlDialog::MarkierteIDs() const
{
    QList<int> ids;
    for (int i = 0; i < m_liste->count(); ++i) {
        const QListWidgetItem *item = m_liste->item(i);
        if (item->checkState() == Qt::Checked)
            ids << item->data(Qt::UserRole).toInt();
    }
    return ids;
}

// The caption is the button's only state: "&Alle" ticks every row and changes to "&Keine", which
// unticks them and changes back. Ticking rows by hand does not affect it. The text set in the
// constructor must match the one compared here, or the first click would untick.
void TAuswahlDialog::btnAlleClick()
{
    const bool alle = btnAlle->text() == QLatin1String("&Alle");
    for (int i = 0; i < m_liste->count(); ++i)
        m_liste->item(i)->setCheckState(alle ? Qt::Checked : Qt::Unchecked);
    btnAlle->setText(alle ? QStringLiteral("&Keine") : QStringLiteral("&Alle"));
    if (m_fokusNachAlle)
        m_liste->setFocus();
}

// Runs for OK and cancel alike, so the geometry is kept either way. It is read before
// QDialog::done() hides the window.
void TAuswahlDialog::done(int result)
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, m_platz));
    settings->setValue(util::RegValueName(*settings, QStringLiteral("Geometry")), saveGeometry());
    settings->endGroup();
    QDialog::done(result);
}

// The base class has already created the list and the hidden header, so this constructor only
// renames the list and adds the sort box. KlassenAuswahlZeigen() fills both.
TfrmKlassenSel::TfrmKlassenSel(QWidget *parent)
    : TAuswahlDialog(parent, QStringLiteral("Klassen auswählen"), QStringLiteral("KlassenAuswahl\\"))
{
    setObjectName(QStringLiteral("frmKlassenSel"));
    Liste()->setObjectName(QStringLiteral("chlbxKlassen"));
    auto *zeile = new QHBoxLayout(m_kopf);
    zeile->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("Sortierung:"), m_kopf);
    ComboBox1 = new QComboBox(m_kopf);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    label->setBuddy(ComboBox1);
    zeile->addWidget(label);
    zeile->addWidget(ComboBox1, 1);
    m_kopf->show();
}

TfrmJahrgangSel::TfrmJahrgangSel(QWidget *parent)
    : TAuswahlDialog(parent, QStringLiteral("Jahrgänge auswählen"), QStringLiteral("JahrgangsAuswahl\\"))
{
    setObjectName(QStringLiteral("frmJahrgangSel"));
    Liste()->setObjectName(QStringLiteral("chlbxJg"));
}

TfrmPersonenGruppe::TfrmPersonenGruppe(QWidget *parent)
    : TAuswahlDialog(parent, QStringLiteral("Personengruppen wählen"), QStringLiteral("PersonenAuswahl\\"))
{
    setObjectName(QStringLiteral("frmPersonenGruppe"));
    Liste()->setObjectName(QStringLiteral("CheckListBox1"));
    // Keeps the focus on the button after it is clicked, where the base class would otherwise move
    // it to the list.
    m_fokusNachAlle = false;
    OhneMarkierungAbbrechen = false;
}

// --- entry functions

namespace {

// Returns null if no window of the program is active; the dialog then opens without a parent.
QWidget *hauptfenster()
{
    if (QWidget *w = QApplication::activeWindow())
        return w->window();
    return nullptr;
}

} // namespace

// The field list from loading fills the sort box and is passed on again for checking the chosen
// name. Cancelling and confirming without a tick both give false, and the query then stays open on
// the full list.
bool KlassenAuswahlZeigen(db::Query &query, TdmReports &dm)
{
    TfrmKlassenSel dlg(hauptfenster());
    QList<TAuswahlEintrag> eintraege;
    QStringList felder;
    {
        // The inner block ends before the dialog runs, so the wait cursor covers loading and
        // filling but not the user's choice.
        AuswahlWarteCursor wait;
        if (!auswahl::KlassenLaden(query, dm, eintraege, felder)) {
            ui::plainErrorBox(query.lastError());
            return false;
        }
        dlg.ComboBox1->addItems(felder);
        // The names must already be in the box, because a box that is not editable can only select
        // an existing entry.
        dlg.ComboBox1->setCurrentText(QStringLiteral("Klasse"));
        dlg.Fuellen(eintraege);
    }
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    const QList<int> ids = dlg.MarkierteIDs();
    if (ids.isEmpty())
        return false;
    return auswahl::KlassenUebernehmen(query, ids, dlg.ComboBox1->currentText(), felder);
}

bool JahrgangsAuswahlZeigen(db::Query &query)
{
    TfrmJahrgangSel dlg(hauptfenster());
    QList<TAuswahlEintrag> eintraege;
    if (!auswahl::JahrgaengeLaden(query, eintraege)) {
        ui::plainErrorBox(query.lastError());
        return false;
    }
    dlg.Fuellen(eintraege);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    const QList<int> ids = dlg.MarkierteIDs();
    if (ids.isEmpty())
        return false;
    return auswahl::JahrgaengeUebernehmen(query, ids);
}

bool PersonengruppenAuswahlZeigen(db::Query &query)
{
    TfrmPersonenGruppe dlg(hauptfenster());
    QList<TAuswahlEintrag> eintraege;
    if (!auswahl::PersonengruppenLaden(query, eintraege)) {
        auswahlFehler(QStringLiteral("Fehler beim Öffnen der Personen-Abfrage!\n") + query.lastError());
        return false;
    }
    dlg.Fuellen(eintraege);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // There is no check for an empty selection here; the function called replaces it with -1.
    return auswahl::PersonengruppenUebernehmen(query, dlg.MarkierteIDs());
}

// Needs an existing QApplication at the time of the call; otherwise it returns without setting a
// handler. The handlers keep plain pointers to both objects, so pipelines and dm must outlive
// them.
void AuswahlHandlerAnmelden(TdmPipelines &pipelines, TdmReports &dm)
{
    // Programs without windows (tessil-report) print every record as before.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    TdmPipelines *pl = &pipelines;
    TdmReports *d = &dm;
    // Gives null if the pipeline's dataset is not a db::Query, and the handlers then return false
    // without showing a dialog. They capture this lambda by value because it is a local variable.
    auto queryOf = [pl](report::Pipeline &p) { return qobject_cast<db::Query *>(pl->DatasetOf(&p)); };
    pipelines.SetOpenHandler(QStringLiteral("Klassenwahl"), [queryOf, d](report::Pipeline &p) {
        db::Query *q = queryOf(p);
        return q && KlassenAuswahlZeigen(*q, *d);
    });
    pipelines.SetOpenHandler(QStringLiteral("Jahrgangswahl"), [queryOf](report::Pipeline &p) {
        db::Query *q = queryOf(p);
        return q && JahrgangsAuswahlZeigen(*q);
    });
    pipelines.SetOpenHandler(QStringLiteral("Personengruppenwahl"), [queryOf](report::Pipeline &p) {
        db::Query *q = queryOf(p);
        return q && PersonengruppenAuswahlZeigen(*q);
    });
}

namespace {
// Runs during static initialisation, before main() in a normal program. It only passes on the
// function's address. The comma expression yields true just to give the constant a value.
const bool angemeldet = (TdmPipelines::EinrichtungAnmelden(&AuswahlHandlerAnmelden), true);
} // namespace

} // namespace reports
