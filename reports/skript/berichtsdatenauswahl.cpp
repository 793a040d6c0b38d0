/*
 * Lets the user pick courses, a learning platform or teachers before a report is printed, and puts
 * the choice into the report data module. Courses and teachers work through the module's statement
 * store: a dialog collects IDs, the statement is rewritten with them under its stored name, and
 * the query of that name is closed and connected again. The learning platform is only an ID set on
 * the module, chosen through a function that has to be registered beforehand. Rewritten statements
 * stay in the store after the dialog closes, so the teacher script function first restores the
 * full list and then offers the choice.
 */
#include "reports/skript/berichtsdatenauswahl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "formula/parsererrors.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/wechselhandler.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace reports::skript::berichtsdatenauswahl_detail {

// First half of the key under which the statement store keeps the statements used here; the second
// half is the query name.
const QString DMR = QStringLiteral("DMR");
const QString Platz = QStringLiteral("Software\\Tessil3000\\RepOrting\\");

// Ends before the WHERE so that the dialog's list and the printed selection can add their own
// conditions. The LEFT JOINs keep a course that has no year, subject, term or teacher; its joined
// columns are then null.
const QString KursSQLKopf = QStringLiteral(
    "SELECT K.*, F.FachKrz as Fach, SJA.Jahr, SJA.Abschnitt, L.Kuerzel AS LehrerKrz, J.InternKrz FROM Kurse K "
    "LEFT JOIN EigeneSchule_Jahrgaenge J ON K.Jahrgang_ID=J.ID LEFT JOIN EigeneSchule_Faecher F ON "
    "K.Fach_ID=F.ID LEFT JOIN Schuljahresabschnitte SJA ON K.Schuljahresabschnitts_ID=SJA.ID LEFT JOIN "
    "K_Lehrer L ON K.Lehrer_ID=L.ID ");
// Uses the aliases J, F and K, so it only fits behind KursSQLKopf.
const QString KursSQLOrdnung = QStringLiteral("ORDER BY J.InternKrz, F.FachKrz,K.KurzBez");
// Serves both as the statement for the full list and as the text LehrerAbfrageZuruecksetzen
// compares with to see whether a selection is in force.
const QString AlleLehrer = QStringLiteral("SELECT * FROM K_Lehrer WHERE Sichtbar='+'");

// Gives the inside of an SQL IN list, for example 4, 7 and 12 become "4,7,12". Only numbers get
// into the statement this way. An empty list gives an empty text and so "IN ()", which is why
// callers check for an empty selection first.
QString idText(const QList<int> &ids)
{
    QStringList s;
    for (int id : ids)
        s << QString::number(id);
    return s.join(QLatin1Char(','));
}

// The last column of the name: the joined columns come after "K.*" and win over its namesakes.
QVariant spalte(const db::ResultSet &rs, const QVariantList &zeile, const char *name)
{
    for (qsizetype i = rs.columns.size() - 1; i >= 0; --i) {
        if (rs.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return zeile.value(i);
    }
    // A column that is not in the result gives an invalid value, which Laden turns into 0, an
    // empty text or, for the year, an empty term.
    return {};
}

// The group is already open on the returned object, so callers use bare value names. The values
// are written out at the latest when the object is destroyed.
std::unique_ptr<QSettings> einstellungen(const QString &name)
{
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, Platz + name));
    return s;
}

TLernplattformAuswahl &lernplattformAuswahl()
{
    // A static inside the function is created on first use, so a registration made during program
    // start does not depend on the order in which other statics are set up.
    static TLernplattformAuswahl auswahl;
    return auswahl;
}

} // namespace reports::skript::berichtsdatenauswahl_detail

namespace reports::skript {

namespace bda = berichtsdatenauswahl_detail;

// --- courses

QString KursauswahlSQL(const QList<int> &kursIds)
{
    // The IDs must not be empty. The condition names neither visibility nor term, because the IDs
    // come from a list that was already limited to both.
    return bda::KursSQLKopf + QStringLiteral(" WHERE K.ID IN (%1) ").arg(bda::idText(kursIds)) + bda::KursSQLOrdnung;
}

// Rewrites the two course queries for the chosen courses. False means that no course was given, in
// which case nothing is changed, or that a query could not be connected. A query the module does
// not have counts as no failure; its statement is stored all the same.
bool KursAbfragenSetzen(TdmReports &dm, const QList<int> &kursIds, bool teilnehmerNachKlasse)
{
    if (kursIds.isEmpty())
        return false;
    TTessilSQLHolder &holder = dm.ReportSQLHolder();
    // the students of one course: the stored statement with the order of the user's choice
    QString schueler = holder.SQLText(bda::DMR, QStringLiteral("qryKursSchueler"));
    // The stored statement may carry the order of an earlier selection. Cutting at the last ORDER
    // BY before adding the new one keeps repeated calls from piling up orders.
    const qsizetype order = schueler.lastIndexOf(QStringLiteral(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (order >= 0)
        schueler.truncate(order);
    // Begins with a space, so an alias KL at the very end of the shortened statement is followed
    // by one and the test below finds it. The "KL." of the order itself matches neither search
    // text.
    schueler += teilnehmerNachKlasse ? QStringLiteral(" ORDER BY KL.Klasse, S.Status, S.Name, S.Vorname")
                                     : QStringLiteral(" ORDER BY S.Status, S.Name, S.Vorname");
    // the stored statement names the class table K; the class order needs it as KL
    if (teilnehmerNachKlasse && !schueler.contains(QStringLiteral(" KL,")) &&
        !schueler.contains(QStringLiteral(" KL ")))
        schueler.replace(QStringLiteral(" ORDER BY KL.Klasse"), QStringLiteral(" ORDER BY K.Klasse"));
    holder.SetSQL(bda::DMR, QStringLiteral("qryKursSchueler"), schueler, QStringLiteral("I"));
    bool ok = true;
    if (db::Query *q = dm.QueryByName(QStringLiteral("qryKursSchueler"))) {
        q->close();
        // The call stands left of && so that it runs whatever ok holds; the same form below
        // connects the second query even when the first one failed.
        ok = holder.ConnectToDataset(q, bda::DMR, false) && ok;
    }
    // Unlike KursSQLKopf this joins through the WHERE, so only complete matches remain: a course
    // without a teacher, or a student's term without a class, gives no row. A course yields one
    // row per matching grade record, and none when nobody attends it.
    holder.SetSQL(
        bda::DMR, QStringLiteral("qryKursUebersicht"),
        QStringLiteral("SELECT EF.FachKrz, KU.KurzBez, KU.ID  , L.Kuerzel as LehrerKrz, LD.Kursart, KL.Klasse, S.ID As "
                       "SchuelerID, S.Geschlecht FROM EigeneSchule_Faecher AS EF, Kurse AS KU, "
                       "SchuelerLeistungsdaten AS LD, SchuelerLernabschnittsdaten AS LA, Schueler AS S, K_Lehrer "
                       "AS L, Klassen AS KL, EigeneSchule_Jahrgaenge AS J WHERE S.ID=LA.Schueler_ID AND S.Status "
                       "IN (2,6) AND LA.ID=LD.Abschnitt_ID AND KU.ID=LD.Kurs_ID AND EF.ID=KU.Fach_ID AND KU.ID IN "
                       "(%1) AND KL.ID=LA.Klassen_ID AND L.ID=KU.Lehrer_ID AND J.ID=KU.Jahrgang_ID ORDER BY "
                       "J.InternKrz, EF.FachKrz, KU.KurzBez")
            .arg(bda::idText(kursIds)));
    if (db::Query *q = dm.QueryByName(QStringLiteral("qryKursUebersicht"))) {
        q->close();
        ok = holder.ConnectToDataset(q, bda::DMR, false) && ok;
    }
    return ok;
}

TfrmKursauswahl::TfrmKursauswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKursauswahl"));
    setWindowTitle(QStringLiteral("Kurse auswählen"));
    resize(760, 480);
    mtKurse = new db::MemTable(this);
    mtKurse->setObjectName(QStringLiteral("mtKurse"));
    using T = db::FieldType;
    // ID has to stay the first field: the grid hides column 0 and GewaehlteIDs reads the IDs from
    // it. The rows built in Laden follow the order of these calls.
    mtKurse->addField(QStringLiteral("ID"), T::Integer);
    mtKurse->addField(QStringLiteral("JahrAbschnitt"), T::String, 10);
    mtKurse->addField(QStringLiteral("Fach"), T::String, 20);
    mtKurse->addField(QStringLiteral("KursartAllg"), T::String, 5);
    mtKurse->addField(QStringLiteral("J_InternKrz"), T::String, 20);
    mtKurse->addField(QStringLiteral("JahrgaengeText"), T::String, 100);
    mtKurse->addField(QStringLiteral("LehrerKrz"), T::String, 10);
    mtKurse->addField(QStringLiteral("KurzBez"), T::String, 100);
    mtKurse->createDataset();

    auto *haupt = new QVBoxLayout(this);
    grdKurse = new DataGrid(this);
    grdKurse->setObjectName(QStringLiteral("grdKurse"));
    grdKurse->setReadOnly(true);
    grdKurse->setDataset(mtKurse);
    for (const auto &[feld, titel] : {std::pair{"JahrAbschnitt", "Abschnitt"}, {"Fach", "Fach"},
                                      {"KursartAllg", "Kursart"}, {"J_InternKrz", "Jahrgang"},
                                      {"JahrgaengeText", "Jahrgänge"}, {"LehrerKrz", "Lehrkraft"},
                                      {"KurzBez", "Kurs"}})
        grdKurse->setColumnTitle(QString::fromLatin1(feld), QString::fromUtf8(titel));
    grdKurse->setColumnHidden(0, true);
    grdKurse->setRowCheckBoxes(true);
    grdKurse->setSearchPanelVisible(true);
    grdKurse->setFilterRowVisible(true);
    grdKurse->setTitleSorting(true);
    haupt->addWidget(grdKurse, 1);

    cbTeilnehmerNachKlasse = new QCheckBox(QStringLiteral("Teilnehmer nach Klasse sortieren"), this);
    const auto gemerkt = bda::einstellungen(QStringLiteral("Kursauswahl"));
    cbTeilnehmerNachKlasse->setChecked(gemerkt->value(QStringLiteral("TeilnehmerNachKlasse"), false).toBool());
    auto *unten = new QHBoxLayout;
    unten->addWidget(cbTeilnehmerNachKlasse);
    unten->addStretch(1);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = knoepfe->button(QDialogButtonBox::Ok);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    unten->addWidget(knoepfe);
    haupt->addLayout(unten);
}

TfrmKursauswahl::~TfrmKursauswahl()
{
    // Table and grid are both children of the dialog and are deleted after this body. Letting go
    // of the table here means the grid does not depend on which of the two goes first.
    grdKurse->setDataset(nullptr);
}

// Fills the list with the visible courses of the module's current term. Without a connection or
// when the statement fails it returns false, sets the message if one is wanted, and leaves the
// rows of an earlier call in place.
bool TfrmKursauswahl::Laden(TdmReports &dm, QString *fehler)
{
    db::Connection *con = dm.Connection();
    if (!con) {
        if (fehler)
            *fehler = QStringLiteral("Keine Verbindung zur Schuldatenbank.");
        return false;
    }
    db::ResultSet rs;
    if (!con->select(bda::KursSQLKopf + QStringLiteral(" WHERE K.Sichtbar=? AND K.Schuljahresabschnitts_ID=? ") +
                         bda::KursSQLOrdnung,
                     rs, {QStringLiteral("+"), dm.SJA_ID_Aktuell()})) {
        if (fehler)
            *fehler = con->lastErrorText();
        return false;
    }
    QList<QVariantList> zeilen;
    for (const QVariantList &z : std::as_const(rs.rows)) {
        const QString jahrgaenge = bda::spalte(rs, z, "Jahrgaenge").toString();
        const QVariant jahr = bda::spalte(rs, z, "Jahr");
        // Values in the order of the table's fields. Without a joined term the year is null and
        // the term text stays empty instead of being built from zeros. The list of years is
        // resolved only when it holds several: "5,6" is translated to names, while "5" leaves
        // JahrgaengeText empty.
        zeilen << QVariantList{
            QVariant(bda::spalte(rs, z, "ID").toInt()),
            jahr.isNull() ? QString()
                          : ::SchuljahrAbschnittKurz(jahr.toInt(), bda::spalte(rs, z, "Abschnitt").toInt()),
            bda::spalte(rs, z, "Fach").toString(),
            bda::spalte(rs, z, "KursartAllg").toString(),
            bda::spalte(rs, z, "InternKrz").toString(),
            jahrgaenge.contains(QLatin1Char(',')) ? dm.JahrgangsIDToInternKrz(jahrgaenge) : QString(),
            bda::spalte(rs, z, "LehrerKrz").toString(),
            bda::spalte(rs, z, "KurzBez").toString(),
        };
    }
    mtKurse->emptyTable();
    mtKurse->loadRows(zeilen);
    mtKurse->first();
    return true;
}

QList<int> TfrmKursauswahl::GewaehlteIDs() const
{
    QList<int> ids;
    // Counts the ticked check boxes, not the highlighted rows.
    for (int r : grdKurse->checkedRows())
        ids << grdKurse->model()->index(r, 0).data(Qt::EditRole).toInt();
    return ids;
}

// OK, Cancel and closing the window all end here. Returning without calling QDialog::done keeps
// the dialog open, so an accepted dialog has at least one course. The sort choice is remembered on
// OK only.
void TfrmKursauswahl::done(int result)
{
    if (result == QDialog::Accepted && GewaehlteIDs().isEmpty()) {
        util::MessageDialog(QStringLiteral("Es wurden keine Kurse ausgewählt"), util::mtError, util::mbOK);
        return;
    }
    if (result == QDialog::Accepted)
        bda::einstellungen(QStringLiteral("Kursauswahl"))
            ->setValue(QStringLiteral("TeilnehmerNachKlasse"), cbTeilnehmerNachKlasse->isChecked());
    QDialog::done(result);
}

// Returns the statement for the chosen courses, or an empty text when the user cancels, reading
// fails or the queries cannot be connected. The ID list is written only on success, so the
// caller's list is otherwise unchanged.
QString KursauswahlZeigen(TdmReports &dm, QWidget *parent, QList<int> *gewaehlt)
{
    // While this is set no dialog appears, and the caller gets the same empty text as after
    // Cancel.
    if (dm.PipeInfoAktiv)
        return {};
    TfrmKursauswahl dlg(parent);
    QString fehler;
    if (!dlg.Laden(dm, &fehler)) {
        util::MessageDialog(QStringLiteral("Die Kurse können nicht gelesen werden: %1").arg(fehler), util::mtError,
                            util::mbOK);
        return {};
    }
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    const QList<int> ids = dlg.GewaehlteIDs();
    if (ids.isEmpty() || !KursAbfragenSetzen(dm, ids, dlg.cbTeilnehmerNachKlasse->isChecked()))
        return {};
    if (gewaehlt)
        *gewaehlt = ids;
    return KursauswahlSQL(ids);
}

// --- learning platform

TfrmLernplattformAuswahl::TfrmLernplattformAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLernplattformAuswahl"));
    setWindowTitle(QStringLiteral("Lernplattform auswählen"));
    auto *haupt = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbLernplattform = new QComboBox(this);
    cbLernplattform->setMinimumWidth(260);
    form->addRow(QStringLiteral("Lernplattform"), cbLernplattform);
    haupt->addLayout(form);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = knoepfe->button(QDialogButtonBox::Ok);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    haupt->addWidget(knoepfe);
    btnOk->setEnabled(false);
    // OK follows the current entry: index -1 means none is chosen and locks the button.
    connect(cbLernplattform, &QComboBox::currentIndexChanged, this,
            [this](int i) { btnOk->setEnabled(i >= 0); });
}

void TfrmLernplattformAuswahl::Laden(TdmReports &dm)
{
    cbLernplattform->clear();
    // the central data module's list where the program has one, else the same table
    if (DM1 && DM1->qryLernplattformen) {
        // When this query exists but cannot be opened, the list stays empty; the direct SELECT
        // below is used only where there is no such query.
        db::Query *q = DM1->qryLernplattformen;
        if (q->isActive() || q->open()) {
            for (q->first(); !q->eof(); q->next())
                cbLernplattform->addItem(q->fieldByName(QStringLiteral("Bezeichnung"))->asString(),
                                         q->fieldByName(QStringLiteral("ID"))->asInteger());
        }
    } else if (db::Connection *con = dm.Connection()) {
        db::ResultSet rs;
        if (con->select(QStringLiteral("SELECT ID, Bezeichnung FROM Lernplattformen ORDER BY Bezeichnung"), rs)) {
            for (const QVariantList &z : std::as_const(rs.rows))
                cbLernplattform->addItem(z.value(1).toString(), z.value(0).toInt());
        }
    }
    // A combo box selects the first entry added to it by itself. Going back to -1 makes the user
    // choose and, through the connected signal, locks OK again.
    cbLernplattform->setCurrentIndex(-1);
}

int TfrmLernplattformAuswahl::LernplattformID() const
{
    return cbLernplattform->currentIndex() < 0 ? -1 : cbLernplattform->currentData().toInt();
}

// Gives -1 on Cancel, a value LernplattformFuerVorlageWaehlen treats as no choice.
int LernplattformAuswaehlen(TdmReports &dm, QWidget *parent)
{
    TfrmLernplattformAuswahl dlg(parent);
    dlg.Laden(dm);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return -1;
    return dlg.LernplattformID();
}

// Replaces the function registered before; an empty one makes LernplattformFuerVorlageWaehlen
// report that the choice is not available.
void LernplattformAuswahlRegistrieren(TLernplattformAuswahl auswahl)
{
    bda::lernplattformAuswahl() = std::move(auswahl);
}

// True as soon as the template uses one of the two data sets that depend on a platform, whatever
// the capitals in their names.
bool VorlageBrauchtLernplattform(const QStringList &activeDatasets)
{
    return activeDatasets.contains(QStringLiteral("qrySchuelerLernplattform"), Qt::CaseInsensitive) ||
           activeDatasets.contains(QStringLiteral("qryLehrerLernplattform"), Qt::CaseInsensitive);
}

// False has two meanings: with a message, no selection function is registered; without one, the
// user made no choice. LernplattformID changes only for an ID above 0, so an earlier platform
// survives a cancelled dialog.
bool LernplattformFuerVorlageWaehlen(TdmReports &dm, QString *error)
{
    if (!bda::lernplattformAuswahl()) {
        if (error)
            *error = QStringLiteral("Die Auswahl der Lernplattform ist nicht verfügbar.");
        return false;
    }
    const int id = bda::lernplattformAuswahl()(dm);
    if (id <= 0)
        return false;
    dm.LernplattformID = id;
    return true;
}

// --- teachers

QString LehrerFilter(int statistik, int art)
{
    // Both numbers are combo box indexes, with 0 for no restriction. For example 2 and 1 join
    // Statistik with "-" and PersonTyp with "LEHRKRAFT" by AND, while 0 and 0 give an empty text,
    // on which Abfrage leaves the filter off.
    QStringList teile;
    if (statistik == 1)
        teile << QStringLiteral("Statistik=") + db::FilterExpression::quote(QStringLiteral("+"));
    else if (statistik == 2)
        teile << QStringLiteral("Statistik=") + db::FilterExpression::quote(QStringLiteral("-"));
    static const char *const typen[] = {"LEHRKRAFT", "Sekretariat", "MITARBEIT", "SONSTIGE"};
    if (art >= 1 && art <= 4)
        teile << QStringLiteral("PersonTyp=") + db::FilterExpression::quote(QString::fromLatin1(typen[art - 1]));
    return teile.join(QStringLiteral(" AND "));
}

QString LehrerSortierung(int index)
{
    // K_Lehrer has no column "Name": the surname is "Nachname"
    static const char *const sortierung[] = {"Kuerzel", "Nachname", "Geschlecht desc, Nachname",
                                             "PersonTyp, Nachname"};
    // The order matches the entries of cbSortierung. An index outside 0 to 3, such as -1 for no
    // entry, falls back to "Kuerzel". The result goes into the ORDER BY as it is, so it has to
    // come from this fixed list.
    return QString::fromLatin1(sortierung[index >= 0 && index < 4 ? index : 0]);
}

QString LehrerArtText(const QString &personTyp)
{
    if (personTyp == QLatin1String("LEHRKRAFT"))
        return QStringLiteral("Lehrkraft");
    if (personTyp == QLatin1String("Sekretariat"))
        return QStringLiteral("Sekretariat");
    if (personTyp == QLatin1String("MITARBEIT"))
        return QStringLiteral("Mitarbeit");
    if (personTyp == QLatin1String("Sonstige"))
        return QStringLiteral("Sonstige");
    return {};
}

void LehrerAbfrageZuruecksetzen(TdmReports &dm)
{
    TTessilSQLHolder &holder = dm.ReportSQLHolder();
    // With the full list already stored there is nothing to undo, and the query is neither closed
    // nor connected again.
    if (holder.SQLText(bda::DMR, QStringLiteral("qryLehrer")).compare(bda::AlleLehrer, Qt::CaseInsensitive) == 0)
        return;
    holder.SetSQL(bda::DMR, QStringLiteral("qryLehrer"), bda::AlleLehrer);
    if (db::Query *q = dm.QueryByName(QStringLiteral("qryLehrer"))) {
        q->close();
        holder.ConnectToDataset(q, bda::DMR, true);
    }
}

TfrmLehrerAuswahl::TfrmLehrerAuswahl(TdmReports &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmLehrerAuswahl"));
    setWindowTitle(QStringLiteral("Lehrer auswählen"));
    auto *haupt = new QVBoxLayout(this);
    auto *oben = new QGridLayout;
    cbSortierung = new QComboBox(this);
    cbSortierung->addItems({QStringLiteral("Kürzel"), QStringLiteral("Name"), QStringLiteral("Geschlecht, Name"),
                            QStringLiteral("Art, Name")});
    cbStatistik = new QComboBox(this);
    cbStatistik->addItems({QStringLiteral("alle"), QStringLiteral("nur relevante"), QStringLiteral("nur andere")});
    cbArt = new QComboBox(this);
    cbArt->addItems({QStringLiteral("<Alle>"), QStringLiteral("Lehrkräfte"), QStringLiteral("Sekretariat"),
                     QStringLiteral("MitarbeitEnde"), QStringLiteral("Sonstige")});
    oben->addWidget(new QLabel(QStringLiteral("Sortierung"), this), 0, 0);
    oben->addWidget(cbSortierung, 1, 0);
    oben->addWidget(new QLabel(QStringLiteral("Statistik"), this), 0, 1);
    oben->addWidget(cbStatistik, 1, 1);
    oben->addWidget(new QLabel(QStringLiteral("Art"), this), 0, 2);
    oben->addWidget(cbArt, 1, 2);
    btnAbfrage = new QPushButton(QStringLiteral("&Abfrage"), this);
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    oben->addWidget(btnAbfrage, 1, 3);
    oben->addWidget(btnReset, 1, 4);
    haupt->addLayout(oben);

    lvLehrer = new QTreeWidget(this);
    lvLehrer->setRootIsDecorated(false);
    lvLehrer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvLehrer->setHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Name"), QStringLiteral("Vorname"),
                               QStringLiteral("Art"), QStringLiteral("StammSchule")});
    haupt->addWidget(lvLehrer, 1);

    auto *unten = new QHBoxLayout;
    lblAnzahl = new QLabel(QStringLiteral("0 ausgewählt"), this);
    btnAlle = new QPushButton(QStringLiteral("&Alle"), this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    unten->addWidget(lblAnzahl);
    unten->addStretch(1);
    unten->addWidget(btnAlle);
    unten->addWidget(btnOk);
    unten->addWidget(btnAbbrechen);
    haupt->addLayout(unten);

    connect(btnAbfrage, &QPushButton::clicked, this, &TfrmLehrerAuswahl::Abfrage);
    connect(btnReset, &QPushButton::clicked, this, &TfrmLehrerAuswahl::Reset);
    connect(btnAlle, &QPushButton::clicked, this, &TfrmLehrerAuswahl::AlleKeiner);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvLehrer, &QTreeWidget::itemSelectionChanged, this, &TfrmLehrerAuswahl::zaehlen);

    const auto platz = bda::einstellungen(QStringLiteral("LehrerAuswahl"));
    // -1 for Left or Top stands for no stored position: the dialog then gets only its size, and
    // its place is left to the window system. The size is never set below 300 by 200.
    const QRect r(platz->value(QStringLiteral("Left"), -1).toInt(), platz->value(QStringLiteral("Top"), -1).toInt(),
                  platz->value(QStringLiteral("Width"), 560).toInt(),
                  platz->value(QStringLiteral("Height"), 520).toInt());
    resize(qMax(r.width(), 300), qMax(r.height(), 200));
    if (r.left() >= 0 && r.top() >= 0)
        move(r.topLeft());
    // The combo boxes are filled by now and stand on their first entries, so this first list is
    // unfiltered. It has to come after the list, the label and the connections exist.
    Abfrage();
}

TfrmLehrerAuswahl::~TfrmLehrerAuswahl() = default;

void TfrmLehrerAuswahl::Abfrage()
{
    db::Query *q = m_dm.QueryByName(QStringLiteral("qryLehrerLookup"));
    if (!q)
        return;
    const QString filter = LehrerFilter(cbStatistik->currentIndex(), cbArt->currentIndex());
    // The old filter is switched off before its text changes, and the new one is switched on only
    // if there is a condition.
    q->setFiltered(false);
    q->setFilter(filter);
    q->setFiltered(!filter.isEmpty());
    fuellen();
}

void TfrmLehrerAuswahl::Reset()
{
    if (db::Query *q = m_dm.QueryByName(QStringLiteral("qryLehrerLookup"))) {
        q->setFiltered(false);
        q->setFilter(QString());
    }
    // Changing the combo boxes triggers no query by itself, so the list is filled explicitly
    // afterwards. The chosen sort order is kept.
    cbStatistik->setCurrentIndex(0);
    cbArt->setCurrentIndex(0);
    fuellen();
}

void TfrmLehrerAuswahl::fuellen()
{
    lvLehrer->clear();
    db::Query *q = m_dm.QueryByName(QStringLiteral("qryLehrerLookup"));
    if (q && (q->isActive() || q->open())) {
        for (q->first(); !q->eof(); q->next()) {
            // A missing field and a null value both show as empty text, so the list does not fail
            // on either.
            const auto text = [q](const char *feld) {
                const db::Field *f = q->findField(QString::fromLatin1(feld));
                return f && !f->isNull() ? f->asString() : QString();
            };
            auto *item = new QTreeWidgetItem(lvLehrer, {text("Kuerzel"), text("Nachname"), text("Vorname"),
                                                        LehrerArtText(text("PersonTyp")), QString()});
            // The ID travels with the row in the first column's user data, where GewaehlteIDs
            // picks it up.
            item->setData(0, Qt::UserRole, q->fieldByName(QStringLiteral("ID"))->asInteger());
        }
    }
    // Called directly so that the number is right after refilling, whether or not clearing the
    // list sent a selection signal.
    zaehlen();
}

void TfrmLehrerAuswahl::zaehlen()
{
    lblAnzahl->setText(QStringLiteral("%1 ausgewählt").arg(lvLehrer->selectedItems().size()));
}

void TfrmLehrerAuswahl::AlleKeiner()
{
    // The caption itself is the toggle's state, so each branch changes it together with the
    // selection; the text compared here must equal the one set in the constructor.
    if (btnAlle->text() == QLatin1String("&Alle")) {
        lvLehrer->selectAll();
        btnAlle->setText(QStringLiteral("&Keiner"));
    } else {
        lvLehrer->clearSelection();
        btnAlle->setText(QStringLiteral("&Alle"));
    }
}

QList<int> TfrmLehrerAuswahl::GewaehlteIDs() const
{
    QList<int> ids;
    // Walks the rows from top to bottom, so the IDs come in list order and not in the order of the
    // clicks. The print order is set by the ORDER BY alone.
    for (int i = 0; i < lvLehrer->topLevelItemCount(); ++i) {
        if (lvLehrer->topLevelItem(i)->isSelected())
            ids << lvLehrer->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    }
    return ids;
}

// OK narrows qryLehrer to the selected teachers; Cancel leaves that query alone and only takes the
// filter off the lookup query. With nobody selected the method returns before anything is stored
// and the dialog stays open. Position and size are saved in both other cases.
void TfrmLehrerAuswahl::done(int result)
{
    if (result == QDialog::Accepted) {
        const QList<int> ids = GewaehlteIDs();
        if (ids.isEmpty()) {
            util::MessageDialog(QStringLiteral("Es wurden keine Lehrer ausgewählt"), util::mtError, util::mbOK);
            return;
        }
        TTessilSQLHolder &holder = m_dm.ReportSQLHolder();
        holder.SetSQL(bda::DMR, QStringLiteral("qryLehrer"),
                      QStringLiteral("SELECT * FROM K_Lehrer WHERE Sichtbar='+' AND ID IN (%1) ORDER BY %2")
                          .arg(bda::idText(ids), LehrerSortierung(cbSortierung->currentIndex())));
        if (db::Query *q = m_dm.QueryByName(QStringLiteral("qryLehrer"))) {
            q->close();
            holder.ConnectToDataset(q, bda::DMR, true);
        }
    } else if (db::Query *q = m_dm.QueryByName(QStringLiteral("qryLehrerLookup"))) {
        q->setFiltered(false);
        q->setFilter(QString());
    }
    const auto platz = bda::einstellungen(QStringLiteral("LehrerAuswahl"));
    platz->setValue(QStringLiteral("Left"), x());
    platz->setValue(QStringLiteral("Top"), y());
    platz->setValue(QStringLiteral("Width"), width());
    platz->setValue(QStringLiteral("Height"), height());
    QDialog::done(result);
}

bool LehrerAuswahlZeigen(TdmReports &dm, QWidget *parent)
{
    TfrmLehrerAuswahl dlg(dm, parent);
    return ui::execModal(&dlg) == QDialog::Accepted;
}

namespace berichtsdatenauswahl_detail {

formula::Variant lehrerAuswaehlen(Aufruf &a)
{
    TdmReports *dm = a.lauf().daten;
    if (!dm)
        throw formula::EConvertError(QStringLiteral("LehrerAuswaehlen: Die Berichtsdaten sind nicht verfügbar."));
    // Comes before the dialog so that a selection from an earlier run does not carry over: with
    // False as argument, or after Cancel, the report prints all visible teachers.
    LehrerAbfrageZuruecksetzen(*dm);
    if (a.wahr(0))
        LehrerAuswahlZeigen(*dm, a.lauf().dialogParent);
    return formula::Variant();
}

// The initializer does the work: it enters the script function during program start, without a
// call from elsewhere.
const bool registriert = FunktionenRegistrieren({
    {"TLehrerAuswahlFunction", "LehrerAuswaehlen", Kategorie::KelvTessil,
     "procedure LehrerAuswaehlen(const Auswahlzeigen: Boolean);", &lehrerAuswaehlen},
});

} // namespace berichtsdatenauswahl_detail

} // namespace reports::skript
