/*
 * Lists a student's support measures, and creates, opens and deletes them under the user's rights.
 * The page collects the rights in Benutzer() and hands them to TFoerdermassnahmenAktionen, which
 * tests them itself before it writes to the database in a transaction. After a successful write
 * the page rereads the query in DM1 that feeds the grid, as the actions work past that query.
 * Einrichten has to run before the page can show rows or know the user's rights.
 */
#include "mainwindow/card/foerderung.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "signin/mtnuser.h"
#include "students/abschnittwaehlendialog.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

// The order of the tests is the rule: an administrator may edit even a completed measure, and
// completion shuts out everybody else. On an open measure one of three grounds is enough. Teacher
// 17 may edit an open row with Lehrer_ID 17, but no longer once it is completed, unless he is an
// administrator.
bool FoerdermassnahmeBearbeitbar(bool abgeschlossen, const QVariant &lehrerID, const TFoerderBenutzer &b)
{
    if (b.Admin)
        return true;
    if (abgeschlossen)
        return false;
    // A NULL Lehrer_ID would convert to 0 and a user without a teacher record also has 0; the
    // tests for a positive ID and for NULL keep these two from matching.
    const bool eigener =
        b.LehrerID > 0 && lehrerID.isValid() && !lehrerID.isNull() && lehrerID.toLongLong() == b.LehrerID;
    return eigener || b.Recht12 || b.Klassenlehrer;
}

// Returns true only after the commit. On failure the reason goes to meldung, which may be null.
bool TFoerdermassnahmenAktionen::Loeschen(qint64 schuelerID, const QString &guid, const TFoerderBenutzer &b,
                                          QString *meldung)
{
    auto fehler = [&](const QString &text) {
        if (meldung)
            *meldung = text;
        return false;
    };
    if (!FoerderungVerantwortlich(b))
        return fehler(QStringLiteral("Sie haben keine Berechtigung, Fördermaßnahmen zu löschen."));
    db::Transaction t(m_c);
    db::ResultSet rs;
    // The join through the section row ties the measure to the student, so a GU_ID belonging to
    // another student finds no row and ends like a measure that is already gone.
    if (!m_c.select(
            QStringLiteral("SELECT F.Abgeschlossen, F.Lehrer_ID FROM SchuelerFoerderempfehlungen F, "
                           "SchuelerLernabschnittsdaten A WHERE F.GU_ID=? AND A.ID=F.Abschnitt_ID AND "
                           "A.Schueler_ID=?"),
            rs, {guid, schuelerID}))
        return fehler(m_c.lastErrorText());
    if (rs.rows.isEmpty())
        return fehler(QStringLiteral("Die Fördermaßnahme ist nicht mehr vorhanden."));
    // Completion and teacher come from the row just read, not from the page's query, so a measure
    // completed since the grid was loaded is judged by its present state.
    const bool abgeschlossen = rs.rows.first().value(0).toString() == QLatin1String("+");
    if (!FoerdermassnahmeBearbeitbar(abgeschlossen, rs.rows.first().value(1), b))
        return fehler(QStringLiteral("Sie dürfen diese Fördermaßnahme nicht bearbeiten oder löschen."));
    // The commit is only tried when the DELETE succeeded; a failure of either one reports the
    // connection's last error.
    if (!m_c.execute(QStringLiteral("DELETE FROM SchuelerFoerderempfehlungen WHERE GU_ID=?"), {guid}) ||
        !t.commit())
        return fehler(m_c.lastErrorText());
    return true;
}

// Returns the GU_ID of the new row, or an empty string on failure, which is what the caller tests.
QString TFoerdermassnahmenAktionen::AllgemeineAnlegen(qint64 schuelerID, qint64 abschnittID,
                                                      const TFoerderBenutzer &b, QString *meldung)
{
    auto fehler = [&](const QString &text) {
        if (meldung)
            *meldung = text;
        return QString();
    };
    if (!FoerderungVerantwortlich(b))
        return fehler(QStringLiteral("Sie haben keine Berechtigung, Fördermaßnahmen anzulegen."));
    db::Transaction t(m_c);
    // the student's main row of the section first, then any row of it
    const QVariant lernabschnitt =
        m_c.scalar(QStringLiteral("SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                  "Schuljahresabschnitts_ID=? ORDER BY COALESCE(WechselNr, 0), ID"),
                   {schuelerID, abschnittID});
    if (!lernabschnitt.isValid() || lernabschnitt.isNull())
        return fehler(QStringLiteral("Der ausgewählte Abschnitt existiert nicht"));
    // Made here rather than by the database, so the caller can find the new row without reading a
    // key back.
    const QString guid = NeueGuid();
    const QDateTime heute(QDate::currentDate(), QTime(0, 0));
    // Lehrer_ID starts as NULL, so nobody counts as the measure's own teacher. While it stays so,
    // editing needs an administrator, right 12 or a class teacher.
    if (!m_c.execute(
            QStringLiteral("INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, DatumAngelegt, "
                           "Lehrer_ID, DatumAenderungTessil) VALUES (?, ?, ?, NULL, ?)"),
            {guid, lernabschnitt, heute, heute}) ||
        !t.commit())
        return fehler(QStringLiteral("Fehler beim Anlegen der Fördermaßnahme: ") + m_c.lastErrorText());
    return guid;
}

// ---------------------------------------------------------------- page

TFoerderSeite::TFoerderSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlFoerdermassnahmen"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    grdFoerdermassnahmen = new DataGrid(this);
    grdFoerdermassnahmen->setObjectName(QStringLiteral("grdFoerdermassnahmen"));
    grdFoerdermassnahmen->setReadOnly(true);
    grdFoerdermassnahmen->setToggleOnClick(false);
    lay->addWidget(grdFoerdermassnahmen, 1);
    auto *knoepfe = new QHBoxLayout;
    btnAllgFE = new QPushButton(QStringLiteral("Allgemeine Fördermaßnahme anlegen"), this);
    btnAllgFE->setObjectName(QStringLiteral("btnAllgFE"));
    btnFoerdermassnahmeLoeschen = new QPushButton(QStringLiteral("Ausgewählte Fördermaßname löschen"), this);
    btnFoerdermassnahmeLoeschen->setObjectName(QStringLiteral("btnFoerdermassnahmeLoeschen"));
    knoepfe->addWidget(btnAllgFE);
    knoepfe->addWidget(btnFoerdermassnahmeLoeschen);
    knoepfe->addStretch(1);
    lay->addLayout(knoepfe);
    connect(btnAllgFE, &QPushButton::clicked, this, &TFoerderSeite::AllgemeineFoerdermassnahmeAnlegen);
    connect(btnFoerdermassnahmeLoeschen, &QPushButton::clicked, this,
            &TFoerderSeite::FoerdermassnahmeLoeschen);
    connect(grdFoerdermassnahmen, &QAbstractItemView::doubleClicked, this,
            [this] { grdFoerdermassnahmenDblClick(); });
    // completed measures look like buttons, unless selected
    grdFoerdermassnahmen->OnGetCellParams = [this](int row, int, QStyleOptionViewItem &o) {
        // Dataset and field are looked up on each call because the grid has no dataset until
        // Einrichten; a missing field gives -1 and leaves the cell unchanged.
        const db::Dataset *d = grdFoerdermassnahmen->dataset();
        const int f = d ? d->fieldIndex(QStringLiteral("Abgeschlossen")) : -1;
        if (f < 0 || row < 0 || row >= d->recordCount() || (o.state & QStyle::State_Selected))
            return;
        if (d->rowValue(row, f).toString() == QLatin1String("+"))
            o.backgroundBrush = o.palette.button();
    };
}

void TFoerderSeite::Einrichten(TSchuelerKartei &kartei)
{
    // Only the address is kept and Benutzer() reads through it later, so the card must outlive its
    // use by this page.
    m_kartei = &kartei;
    grdFoerdermassnahmen->setDataset(DM1 ? DM1->qrySchuelerFoerdermassnahmen : nullptr);
    SpaltenWaehlen(grdFoerdermassnahmen,
                   {{QStringLiteral("DatumAngelegt"), QStringLiteral("Angelegt am")},
                    {QStringLiteral("Lehrer"), QStringLiteral("Lehrkraft")},
                    {QStringLiteral("Faecher"), QStringLiteral("Fächer")},
                    {QStringLiteral("Abgeschlossen"), QStringLiteral("Abgeschlossen")},
                    {QStringLiteral("Zeitrahmen_von_Datum"), QStringLiteral("von")},
                    {QStringLiteral("Zeitrahmen_bis_Datum"), QStringLiteral("bis")},
                    {QStringLiteral("Lern_Arbeitsverhalten"), QStringLiteral("Lern- und Arbeitsverhalten")}});
    // The teacher query has to be open before refreshLookupLists is called with it below.
    if (DM1 && !DM1->qryLehrer->isActive())
        DM1->qryLehrer->open(); // the teacher's name of the look-up
    if (DM1)
        DM1->qrySchuelerFoerdermassnahmen->refreshLookupLists(DM1->qryLehrer);
}

void TFoerderSeite::Zeigen()
{
    // Rights are read anew whenever the page is shown. The buttons follow the general right only;
    // whether the selected row may be deleted is tested at the click.
    const bool v = FoerderungVerantwortlich(Benutzer());
    // a new measure is filled in its dialog, which comes with a later module
    btnAllgFE->setVisible(StartDialogRegistriert(QString::fromLatin1(DlgFoerdermassnahme)));
    btnAllgFE->setEnabled(v);
    btnFoerdermassnahmeLoeschen->setEnabled(v);
    grdFoerdermassnahmen->viewport()->update();
}

// Before Einrichten this returns a default-made value. Without a signed-in user LehrerID is 0,
// which the edit rule does not accept as an owner.
TFoerderBenutzer TFoerderSeite::Benutzer() const
{
    TFoerderBenutzer b;
    if (!m_kartei)
        return b;
    const TKarteiEingabe e = m_kartei->Eingabe();
    b.Admin = e.IsAdmin;
    b.Recht12 = e.darf(12);
    b.Klassenlehrer = e.IstKlassenlehrer;
    b.LehrerID = MtnUser ? MtnUser->Lehrer_ID() : 0;
    return b;
}

// Returns 0 when there is no open student query or no ID; creating a measure stops on that value.
static qint64 foerderSchuelerID()
{
    db::Field *f =
        DM1 && DM1->qrySchueler->isActive() ? DM1->qrySchueler->findField(QStringLiteral("ID")) : nullptr;
    return f && !f->isNull() ? f->asLargeInt() : 0;
}

void TFoerderSeite::neuLaden(const QString &guid)
{
    db::Query *q = DM1 ? DM1->qrySchuelerFoerdermassnahmen : nullptr;
    if (!q)
        return;
    // Closing and reopening runs the query again, which loses the current row; the GU_ID finds it
    // again. An empty guid skips the search.
    q->close();
    q->open();
    if (!guid.isEmpty())
        q->locate(QStringLiteral("GU_ID"), guid);
}

// The row is already committed when the dialog opens, so this method does not take it back if the
// user leaves the dialog. The reload comes first, so that the query already holds the new measure.
void TFoerderSeite::AllgemeineFoerdermassnahmeAnlegen()
{
    const qint64 id = foerderSchuelerID();
    if (id <= 0 || !DM1)
        return;
    TFrm_AbschnittWaehlen dlg(this);
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.SJA_ID() <= 0)
        return;
    QString meldung;
    TFoerdermassnahmenAktionen a(*DM1->connection());
    const QString guid = a.AllgemeineAnlegen(id, dlg.SJA_ID(), Benutzer(), &meldung);
    if (guid.isEmpty()) {
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
        return;
    }
    neuLaden(guid);
    StartDialogAufrufen(QString::fromLatin1(DlgFoerdermassnahme),
                        {{QStringLiteral("GU_ID"), guid}, {QStringLiteral("Bearbeitbar"), true}});
}

void TFoerderSeite::FoerdermassnahmeLoeschen()
{
    db::Query *q = DM1 ? DM1->qrySchuelerFoerdermassnahmen : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return;
    // Copied before the question is shown, so the delete applies to the measure the user was asked
    // about, even if the query's current row changes meanwhile.
    const QString guid = q->fieldByName(QStringLiteral("GU_ID"))->asString();
    const TFoerderBenutzer b = Benutzer();
    // the edit rule of the row before the question
    if (!FoerderungVerantwortlich(b) ||
        !FoerdermassnahmeBearbeitbar(q->fieldByName(QStringLiteral("Abgeschlossen"))->asString() == u"+",
                                     q->fieldByName(QStringLiteral("Lehrer_ID"))->value(), b)) {
        ui::MessageDialog(QStringLiteral("Sie dürfen diese Fördermaßnahme nicht bearbeiten oder löschen."),
                          ui::mtInformation, ui::mbOK);
        return;
    }
    if (ui::MessageDialog(QStringLiteral("Fördermaßnahme löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    QString meldung;
    TFoerdermassnahmenAktionen a(*DM1->connection());
    if (!a.Loeschen(foerderSchuelerID(), guid, b, &meldung)) {
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
        return;
    }
    // The deleted row cannot be found again, hence the empty GU_ID.
    neuLaden(QString());
}

void TFoerderSeite::grdFoerdermassnahmenDblClick()
{
    db::Query *q = DM1 ? DM1->qrySchuelerFoerdermassnahmen : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return;
    // A measure that may not be edited still opens; the flag passed along tells the dialog which
    // case it is.
    const bool bearbeitbar =
        FoerdermassnahmeBearbeitbar(q->fieldByName(QStringLiteral("Abgeschlossen"))->asString() == u"+",
                                    q->fieldByName(QStringLiteral("Lehrer_ID"))->value(), Benutzer());
    // Kept as a copy because neuLaden closes the query before it searches for this row.
    const QString guid = q->fieldByName(QStringLiteral("GU_ID"))->asString();
    StartDialogAufrufen(QString::fromLatin1(DlgFoerdermassnahme),
                        {{QStringLiteral("GU_ID"), guid}, {QStringLiteral("Bearbeitbar"), bearbeitbar}});
    neuLaden(guid);
}

TESSIL_KARTEI_SEITE("tSFoerderung", 0, TFoerderSeite);

} // namespace mainwindow
