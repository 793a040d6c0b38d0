/*
 * Shows the current student's entries in a read-only grid over DM1->qrySchuelerKAoADaten and lets
 * the user add, change or delete them. Adding and editing pack their values into a map and hand it
 * to a dialog looked up by name, while deleting runs its own SQL statement. The grid's query does
 * not notice such changes by itself, so neuLaden closes and reopens it afterwards. Einrichten has
 * to run first: it binds the grid and stores the card that is later asked for the right to delete.
 */
#include "mainwindow/card/kaoa.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

// The subquery ties the entry to the student through its term, so an ID that belongs to another
// student matches no row and nothing is deleted. A failed statement passes on the connection's
// error text; a statement that ran without hitting a row gives the fixed message instead. meldung
// may be null when the caller needs the result alone.
bool KAoAEintragLoeschen(db::Connection &c, qint64 schuelerID, qint64 id, QString *meldung)
{
    qint64 geloescht = 0;
    if (!c.execute(
            QStringLiteral("DELETE FROM SchuelerKAoADaten WHERE ID=? AND Abschnitt_ID IN (SELECT A.ID FROM "
                           "SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=?)"),
            {id, schuelerID}, &geloescht)) {
        if (meldung)
            *meldung = c.lastErrorText();
        return false;
    }
    if (geloescht != 1 && meldung)
        *meldung = QStringLiteral("Der Eintrag ist nicht mehr vorhanden.");
    return geloescht == 1;
}

namespace {

// Gives 0 when there is no data module, the student query is closed or the ID is null;
// KAoAEintragNeu takes 0 as "no student" and stops.
qint64 kaoaSchuelerID()
{
    db::Field *f =
        DM1 && DM1->qrySchueler->isActive() ? DM1->qrySchueler->findField(QStringLiteral("ID")) : nullptr;
    return f && !f->isNull() ? f->asLargeInt() : 0;
}

// A closed data set, an unknown field and a null value all come back as an invalid QVariant, which
// callers can test with isValid().
QVariant kaoaWert(db::Dataset *d, const char *feld)
{
    const db::Field *f = d && d->isActive() ? d->findField(QString::fromLatin1(feld)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

} // namespace

TKAoASeite::TKAoASeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlKAoA"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    navKAoA = new QToolBar(this);
    navKAoA->setObjectName(QStringLiteral("navKAoA"));
    navEinfuegen = navKAoA->addAction(QStringLiteral("Einfügen"), this, &TKAoASeite::KAoAEintragNeu);
    navBearbeiten =
        navKAoA->addAction(QStringLiteral("Bearbeiten"), this, &TKAoASeite::KAoAEintragBearbeiten);
    navLoeschen = navKAoA->addAction(QStringLiteral("Löschen"), this, &TKAoASeite::KAoAEintragLoeschenFragen);
    lay->addWidget(navKAoA);
    grdKAoA = new DataGrid(this);
    grdKAoA->setObjectName(QStringLiteral("grdKAoA"));
    grdKAoA->setReadOnly(true);
    grdKAoA->setToggleOnClick(false);
    lay->addWidget(grdKAoA, 1);
    // The double-click calls the edit handler directly, so it works independently of whether the
    // toolbar action is visible.
    connect(grdKAoA, &QAbstractItemView::doubleClicked, this, [this] {
        if (DM1 && !DM1->qrySchuelerKAoADaten->isEmpty())
            KAoAEintragBearbeiten();
    });
}

void TKAoASeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    grdKAoA->setDataset(DM1 ? DM1->qrySchuelerKAoADaten : nullptr);
    SpaltenWaehlen(grdKAoA, {{QStringLiteral("JahrAbschnitt"), QStringLiteral("Abschnitt")},
                             {QStringLiteral("Jahrgang"), QStringLiteral("Jg.")},
                             {QStringLiteral("KategorieText"), QStringLiteral("Kategorie")},
                             {QStringLiteral("Detailangaben"), QStringLiteral("Merkmal")},
                             {QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung")}});
}

void TKAoASeite::Zeigen()
{
    // the entry dialog belongs to a later module: without it there is nothing to insert or edit
    const bool dialog = StartDialogRegistriert(QString::fromLatin1(DlgKAoAMerkmaleEingeben));
    navEinfuegen->setVisible(dialog);
    navBearbeiten->setVisible(dialog);
    // This state is only as fresh as the last Zeigen, which is why KAoAEintragLoeschenFragen asks
    // for right 12 again before it deletes.
    navLoeschen->setEnabled(m_kartei && m_kartei->Eingabe().darf(12));
}

// For a new entry the term and year come from the student's row, and the catalogue IDs start at 0.
// A student without a term yields Schuljahresabschnitts_ID = 0, not an invalid value. For an
// existing entry the same keys are filled from the current grid row, where a null column stays an
// invalid QVariant.
QVariantMap TKAoASeite::KAoADialogArgumente(bool neu) const
{
    db::Dataset *s = DM1 ? DM1->qrySchueler : nullptr;
    db::Dataset *k = DM1 ? DM1->qrySchuelerKAoADaten : nullptr;
    QVariantMap a;
    a[QStringLiteral("Schueler_ID")] = kaoaSchuelerID();
    a[QStringLiteral("ASDSchulgliederung")] = kaoaWert(s, "ASDSchulgliederung");
    if (neu) {
        const QVariant abschnitt = kaoaWert(s, "Schuljahresabschnitts_ID");
        a[QStringLiteral("ID")] = 0;
        a[QStringLiteral("Schuljahresabschnitts_ID")] = abschnitt.isValid() ? abschnitt.toLongLong() : 0;
        a[QStringLiteral("Bemerkung")] = QString();
        for (const char *f : {"SBO_Ebene4ID", "AnschlussoptionID", "BerufsfeldID", "ZusatzmerkmalID",
                              "MerkmalID", "KategorieID"})
            a[QString::fromLatin1(f)] = 0;
        a[QStringLiteral("Jahrgang")] = kaoaWert(s, "ASDJahrgang");
        return a;
    }
    for (const char *f : {"ID", "Schuljahresabschnitts_ID", "Bemerkung", "SBO_Ebene4ID", "AnschlussoptionID",
                          "BerufsfeldID", "ZusatzmerkmalID", "MerkmalID", "KategorieID", "Jahrgang"})
        a[QString::fromLatin1(f)] = kaoaWert(k, f);
    return a;
}

void TKAoASeite::neuLaden()
{
    db::Query *q = DM1 ? DM1->qrySchuelerKAoADaten : nullptr;
    if (!q)
        return;
    // The ID is read before closing because the reopened query does not keep the position. After a
    // deletion the old ID is no longer found.
    const QVariant id = kaoaWert(q, "ID");
    q->close();
    q->open();
    if (id.isValid())
        q->locate(QStringLiteral("ID"), id);
}

void TKAoASeite::KAoAEintragNeu()
{
    if (kaoaSchuelerID() <= 0)
        return;
    bool registriert = false;
    StartDialogAufrufen(QString::fromLatin1(DlgKAoAMerkmaleEingeben), KAoADialogArgumente(true),
                        &registriert);
    // The dialog's result is not looked at: once a registered dialog was called the list is read
    // again, even if the user changed nothing.
    if (registriert)
        neuLaden();
}

void TKAoASeite::KAoAEintragBearbeiten()
{
    if (!DM1 || !DM1->qrySchuelerKAoADaten->isActive() || DM1->qrySchuelerKAoADaten->isEmpty())
        return;
    bool registriert = false;
    StartDialogAufrufen(QString::fromLatin1(DlgKAoAMerkmaleEingeben), KAoADialogArgumente(false),
                        &registriert);
    if (registriert)
        neuLaden();
}

void TKAoASeite::KAoAEintragLoeschenFragen()
{
    db::Query *q = DM1 ? DM1->qrySchuelerKAoADaten : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return;
    if (!m_kartei || !m_kartei->Eingabe().darf(12)) {
        ui::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für diese Funktion."), ui::mtError,
                          ui::mbOK);
        return;
    }
    // Reached only with an open, non-empty query and the right to delete, so the user is not asked
    // about something that would then be refused.
    if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    QString meldung;
    if (!KAoAEintragLoeschen(*DM1->connection(), kaoaSchuelerID(),
                             q->fieldByName(QStringLiteral("ID"))->asLargeInt(), &meldung))
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
    neuLaden(); // also after a failure
}

TESSIL_KARTEI_SEITE("tsKAoA", 0, TKAoASeite);

} // namespace mainwindow
