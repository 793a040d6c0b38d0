// The pop-up menu of the teacher list: mail, grade-module passwords, consents, copying a
// teacher's data, teaching, resubmissions and person groups on the marked teachers. The rules
// live in TLehrerAktionen; each entry asks its right again where it runs.

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/datenschutz.h"
#include "masterdata/dml.h"
#include "masterdata/eintragwiedervorlage.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehreraktionen.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/lernplattformeinwilligung.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

// Null when there is no list or no teacher query. Most handlers stop on it before they build their
// actions.
db::Connection *lmVerbindung(TLehrer *liste)
{
    return liste && liste->Datenquelle() ? liste->Datenquelle()->connection() : nullptr;
}

// Without loaded settings this is false. The password run and the person groups take their choice
// of address from here, while the two mail entries each state theirs.
bool lmDienstlich()
{
    return TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
}

} // namespace

// Creates the entries in the order in which they appear and connects them. pmLehrerRechte() needs
// these actions and returns at once as long as the menu has not been built.
void TFrm_LehrerBearbeiten::pmLehrerAufbauen()
{
    pmLehrer = new QMenu(this);
    pmLehrer->setObjectName(QStringLiteral("pmLehrer"));
    auto eintrag = [this](const char *name, const QString &text) {
        QAction *a = pmLehrer->addAction(text);
        // The object name equals the member's name, so an entry can be found by it with
        // findChild().
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mniAlleAuswaehlen = eintrag("mniAlleAuswaehlen", QStringLiteral("Alle auswählen"));
    mniAuswahlAufheben = eintrag("mniAuswahlAufheben", QStringLiteral("Auswahl aufheben"));
    pmLehrer->addSeparator();
    mniMailDienstlich = eintrag(
        "mniMailDienstlich", QStringLiteral("E-Mail an markierte Lehrkräfte senden (dienstliche Adresse)"));
    mniMailPrivat =
        eintrag("mniMailPrivat", QStringLiteral("E-Mail an markierte Lehrkräfte senden (Private Adresse)"));
    pmLehrer->addSeparator();
    mniKennwort = eintrag(
        "mniKennwort", QStringLiteral("Initial-Kennwort für Notenmodul für markierte Lehrkräfte erzeugen"));
    mniKennwortSenden = eintrag(
        "mniKennwortSenden",
        QStringLiteral("Initial-Kennwort für Notenmodul für markierte Lehrkräfte erzeugen und versenden"));
    pmLehrer->addSeparator();
    mniLernplattform =
        eintrag("mniLernplattform",
                QStringLiteral("Einwilligungen zu Lernplattformen für markierte Lehrkräfte eingeben "));
    mniDSGVO = eintrag("mniDSGVO", QStringLiteral("DSGVO-Einwilligung für markierte Lehrkräfte eingeben"));
    pmLehrer->addSeparator();
    mniKopieren = eintrag("mniKopieren", QStringLiteral("Aktuelle Daten kopieren"));
    mniUebertragen = eintrag("mniUebertragen", QStringLiteral("Kopierte Daten übertragen"));
    // Nothing has been copied yet; mniKopierenClick() enables the entry once it holds a teacher's
    // ID.
    mniUebertragen->setEnabled(false);
    pmLehrer->addSeparator();
    mniUnterricht = eintrag("mniUnterricht", QStringLiteral("Unterricht für markierte Lehrkraft zeigen"));
    mniWiedervorlage =
        eintrag("mniWiedervorlage", QStringLiteral("Eintrag in Wiedervorlageliste hinzufügen"));
    mniPersonengruppe =
        eintrag("mniPersonengruppe", QStringLiteral("Zu allgemeiner Personengruppe hinzufügen"));
    // It carries no action yet: hidden, whoever holds the right.
    mniVorherigerAbschnitt =
        eintrag("mniVorherigerAbschnitt", QStringLiteral("Daten aus vorherigem Abschnitt übernehmen"));
    mniVorherigerAbschnitt->setVisible(false);

    connect(mniAlleAuswaehlen, &QAction::triggered, this, [this] { grdLehrer->selectAll(); });
    connect(mniAuswahlAufheben, &QAction::triggered, this, [this] { grdLehrer->clearSelection(); });
    // Both mail entries share one handler and differ in the flag for the address to use, just as
    // the two password entries differ in whether the password is also sent.
    connect(mniMailDienstlich, &QAction::triggered, this, [this] { mniMailClick(true); });
    connect(mniMailPrivat, &QAction::triggered, this, [this] { mniMailClick(false); });
    connect(mniKennwort, &QAction::triggered, this, [this] { mniKennwortClick(false); });
    connect(mniKennwortSenden, &QAction::triggered, this, [this] { mniKennwortClick(true); });
    connect(mniLernplattform, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniLernplattformClick);
    connect(mniDSGVO, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniDSGVOClick);
    connect(mniKopieren, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniKopierenClick);
    connect(mniUebertragen, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniUebertragenClick);
    connect(mniUnterricht, &QAction::triggered, this, &TFrm_LehrerBearbeiten::btnUnterrichtZeigenClick);
    connect(mniWiedervorlage, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniWiedervorlageClick);
    connect(mniPersonengruppe, &QAction::triggered, this, &TFrm_LehrerBearbeiten::mniPersonengruppeClick);
    // Without this policy the grid would not emit customContextMenuRequested. The position arrives
    // in coordinates of the viewport, hence the mapping through it and not through the grid, whose
    // header would shift the menu.
    grdLehrer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdLehrer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmLehrer->popup(grdLehrer->viewport()->mapToGlobal(p)); });
}

// Works from the rights held in m_rechte and changes visibility alone. The entries for selecting
// and for mail are left out, so they stay visible to everyone; the handlers behind the hidden ones
// ask the rights anew.
void TFrm_LehrerBearbeiten::pmLehrerRechte()
{
    if (!pmLehrer)
        return;
    const TLehrerRechte &r = m_rechte;
    for (QAction *a : {mniKennwort, mniKennwortSenden, mniWiedervorlage})
        a->setVisible(r.foto); // right 92
    for (QAction *a : {mniLernplattform, mniDSGVO})
        a->setVisible(r.einwilligungen);
    for (QAction *a : {mniKopieren, mniUebertragen, mniUnterricht})
        a->setVisible(r.stunden); // right 95
    mniPersonengruppe->setVisible(r.personengruppe);
}

// Reads the IDs by row number, so the current record does not move and the bound controls stay as
// they are. Without a data set, an ID field or a selection model the list is empty.
QList<qint64> TFrm_LehrerBearbeiten::MarkierteLehrerIDs() const
{
    QList<qint64> ids;
    db::Dataset *d = grdLehrer->dataset();
    const int f = d ? d->fieldIndex(QStringLiteral("ID")) : -1;
    if (f < 0 || !grdLehrer->selectionModel())
        return ids;
    QList<int> zeilen;
    for (const QModelIndex &i : grdLehrer->selectionModel()->selectedRows())
        zeilen << i.row();
    // The selection reports rows in no fixed order. Sorted, rows marked as 5 and then 2 are
    // handled as 2 and 5, the order seen in the list.
    std::sort(zeilen.begin(), zeilen.end());
    for (int z : zeilen)
        ids << d->rowValue(z, f).toLongLong();
    return ids;
}

// Passes the marked teachers together with the current one to TLehrerAktionen::IDs. Mail,
// consents, learning platforms and resubmissions take their teachers from here; passwords and
// person groups apply rules of their own.
QList<qint64> TFrm_LehrerBearbeiten::lehrerIDs() const
{
    return TLehrerAktionen::IDs(MarkierteLehrerIDs(), m_logik.lehrerId());
}

// MailAdressen is also told whether rows are marked, because the list from lehrerIDs() does not
// show whether it came from a selection.
void TFrm_LehrerBearbeiten::mniMailClick(bool dienstlich)
{
    db::Connection *c = lmVerbindung(m_liste);
    if (!c)
        return;
    TLehrerAktionen aktionen(*c);
    const QList<qint64> markiert = MarkierteLehrerIDs();
    const QStringList adressen =
        TLehrerAktionen::MailAdressen(aktionen.Lesen(lehrerIDs()), !markiert.isEmpty(), dienstlich);
    if (adressen.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine E-Mail-Adressen gefunden"), util::mtError, util::mbOK);
        return;
    }
    const bool bcc = TessilSettings && TessilSettings->FEmailDaten.UseBCC;
    // With SMTP the program's own mail form opens; otherwise, and also without settings, the
    // message goes to MAPI with the user's address as sender. Both get the addresses as one text
    // joined by semicolons.
    if (TessilSettings && TessilSettings->FEmailDaten.SMTPMail)
        EMailFormularZeigen(adressen.join(QLatin1Char(';')), bcc);
    else
        MAPIMailOeffnen(MtnUser ? MtnUser->EMailDaten().Adresse : QString(), adressen.join(QLatin1Char(';')),
                        bcc, TessilSettings && TessilSettings->FEmailDaten.SimpleMAPI);
}

// Works on marked rows alone: with none marked it stops and does not fall back to the current
// teacher. The question comes after these checks and before any password is reset.
void TFrm_LehrerBearbeiten::mniKennwortClick(bool versenden)
{
    // The right is asked again here: the entries are only hidden without it.
    if (!m_logik.rechte().foto || !m_dml)
        return;
    db::Connection *c = lmVerbindung(m_liste);
    const QList<qint64> markiert = MarkierteLehrerIDs();
    if (markiert.isEmpty()) {
        util::MessageDialog(QStringLiteral("Kein Datensatz markiert"), util::mtError, util::mbOK);
        return;
    }
    if (!c || util::MessageDialog(
                  QStringLiteral("Vorhandene Kennworte werden überschrieben...Trotzdem fortfahren?"),
                  util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    TLehrerAktionen aktionen(*c);
    // The steps of the run are handed over as functions. Without a REST handler the reset reports
    // failure for the teacher concerned.
    aktionen.KennwortZuruecksetzen = [](qint64 id) {
        return rest::RESTHandler && rest::RESTHandler->ResetLehrerKennwort(id);
    };
    // The guarded pointer is captured instead of the window, so the function gives an empty text
    // if the data module has gone in the meantime.
    QPointer<TDML> dml = m_dml;
    aktionen.KennwortLesen = [dml](qint64 id) { return dml ? dml->InitialkennwortZVQ(id) : QString(); };
    // A handler set from outside takes precedence over direct sending by SMTP. With neither of
    // them, MailSenden stays as TLehrerAktionen set it up.
    if (OnKennwortMail)
        aktionen.MailSenden = OnKennwortMail;
    else if (TessilSettings && TessilSettings->FEmailDaten.SMTPMail)
        aktionen.MailSenden = [](const QString &an, const QString &betreff, const QString &text) {
            return EMailDirektSenden(an, betreff, text, QString());
        };
    TLehrerAktionen::TKennwortErgebnis e;
    {
        // The inner block ends this object before the password list opens, so it covers the run
        // and not the time the list is on screen.
        TLehrerLauf lauf(m_liste);
        e = aktionen.Kennworte(aktionen.Lesen(markiert), versenden, lmDienstlich());
    }
    if (!e.zeilen.isEmpty())
        KennwortListeZeigen(e.zeilen, e.titel);
}

// The teachers are collected before the dialog opens, so the consent goes to those chosen when the
// entry was clicked. A dialog accepted without a consent type, with an ID of 0 or less, writes
// nothing.
void TFrm_LehrerBearbeiten::mniDSGVOClick()
{
    db::Connection *c = lmVerbindung(m_liste);
    if (!c || !m_logik.rechte().einwilligungen)
        return;
    const QList<qint64> ids = lehrerIDs();
    TDatenschutz *ds = KatalogObjektAls<TDatenschutz>(QStringLiteral("DatenschutzObjekt"));
    TFrm_AuswahlLehrerEinwilligung dlg(ds ? ds->Datenquelle() : nullptr, this);
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.DatenschutzID() <= 0)
        return;
    TLehrerLauf lauf(m_liste);
    LehrerEinwilligungenSetzen(*c, ids, dlg.DatenschutzID(), dlg.Abgefragt(), dlg.Zustimmung());
    // The rows were written past the open queries, which would go on showing the old consents
    // without this.
    m_logik.einwilligungenNeuLaden();
}

void TFrm_LehrerBearbeiten::mniLernplattformClick()
{
    db::Connection *c = lmVerbindung(m_liste);
    if (!c || !m_logik.rechte().einwilligungen)
        return;
    TFrm_GruppenLernplattform dlg(this);
    dlg.FGruppenart = QLatin1Char('L');
    dlg.FConnection = c;
    for (qint64 id : lehrerIDs())
        dlg.FPersonenIDs << QString::number(id);
    // Asked by the dialog itself while it is open. It tests right 16 alone, whereas the entry also
    // needs the display setting. Capturing this is fine, as the modal dialog ends within this
    // method.
    dlg.DarfSchreiben = [this] { return m_logik.darf && m_logik.darf(16); };
    ui::execModal(&dlg);
    // Runs however the dialog was closed, since its result is not looked at.
    m_logik.einwilligungenNeuLaden();
}

// Remembers just the teacher's ID, no data. What is transferred is looked up under this ID when
// mniUebertragenClick() runs.
void TFrm_LehrerBearbeiten::mniKopierenClick()
{
    if (!m_logik.rechte().stunden)
        return;
    FCopy_ID = m_logik.lehrerId();
    mniUebertragen->setEnabled(FCopy_ID > 0);
}

// The current teacher is the target and FCopy_ID the source. If DatenKopieren fails, the source is
// kept and the transfer can be tried again.
void TFrm_LehrerBearbeiten::mniUebertragenClick()
{
    if (!m_logik.rechte().stunden || !m_liste || FCopy_ID <= 0)
        return;
    db::Query *q = m_logik.lehrer();
    // A teacher being inserted has no stored record to copy to. The entry is disabled as well and
    // comes back with the next copying.
    if (q && q->state() == db::DatasetState::Insert) {
        util::MessageDialog(QStringLiteral("Diese Option ist im Einfügemodus nicht verfügbar"), util::mtError,
                            util::mbOK);
        mniUebertragen->setEnabled(false);
        return;
    }
    const qint64 aktuell = m_logik.lehrerId();
    if (aktuell == FCopy_ID) {
        util::MessageDialog(QStringLiteral("Daten können nicht auf sich SELBst kopiert werden"),
                            util::mtError, util::mbOK);
        return;
    }
    if (!m_liste->DatenKopieren(int(FCopy_ID)))
        return;
    if (m_dml)
        for (db::Query *d : {static_cast<db::Query *>(m_dml->qryLehrerLehramt),
                             static_cast<db::Query *>(m_dml->qryLehrerLehramtLehrbef),
                             static_cast<db::Query *>(m_dml->qryLehrerLehramtFachr)})
            if (d->isActive()) {
                // An open query still holds the rows from before the copying. Closed ones are left
                // closed, as they read the new rows when they are next opened.
                d->close();
                d->open();
            }
    m_liste->RefreshDatenQuelle();
    // Refreshing the list can move the current row, so the target teacher is sought again by the
    // ID noted before the copying.
    if (q)
        q->locate(QStringLiteral("ID"), aktuell);
    util::MessageDialog(QStringLiteral("Fertig"), util::mtInformation, util::mbOK);
    // One copying serves one transfer: for a second target the source has to be copied again.
    FCopy_ID = 0;
    mniUebertragen->setEnabled(false);
}

// The teachers travel as a text such as "3,7". If OnWiedervorlage is set, it takes this text and
// the dialog does not open.
void TFrm_LehrerBearbeiten::mniWiedervorlageClick()
{
    if (!m_logik.rechte().foto)
        return;
    QStringList ids;
    for (qint64 id : lehrerIDs())
        ids << QString::number(id);
    if (OnWiedervorlage) {
        OnWiedervorlage(ids.join(QLatin1Char(',')));
        return;
    }
    TFrm_EintragWiedervorlage dlg(lmVerbindung(m_liste), this);
    dlg.FTyp = wvLehrer;
    dlg.FPersonen_IDs = ids.join(QLatin1Char(','));
    ui::execModal(&dlg);
}

// Adds teachers to the group that GruppeGewaehlt() returns; 0 or less means no group, and nothing
// happens.
void TFrm_LehrerBearbeiten::mniPersonengruppeClick()
{
    db::Connection *c = lmVerbindung(m_liste);
    if (!c || !EigeneSchuleObj || !m_logik.rechte().personengruppe)
        return;
    const int gruppe = EigeneSchuleObj->GruppeGewaehlt();
    if (gruppe <= 0)
        return;
    const QList<qint64> markiert = MarkierteLehrerIDs();
    TLehrerAktionen aktionen(*c);
    // A single marked row does not count as a selection: with none or one marked the current
    // teacher is taken, with three marked those three.
    const QList<TLehrerDaten> lehrer =
        aktionen.Lesen(markiert.size() > 1 ? markiert : TLehrerAktionen::IDs({}, m_logik.lehrerId()));
    TLehrerLauf lauf(m_liste);
    aktionen.ZurGruppe(
        gruppe, lehrer, lmDienstlich(),
        [c, gruppe](int sortierung, const TLehrerDaten &l, const QString &email) {
            // Drawn anew for every person just before the row is added, so entries do not share a
            // key. If no ID can be had, the person is not added and the function reports failure.
            const qint64 id = GetNextID(c, QStringLiteral("Personengruppen_Personen"), QStringLiteral("ID"));
            return id > 0 && EigeneSchuleObj->ZuGruppeHinzu(int(id), sortierung, gruppe, int(l.ID), 0,
                                                            QStringLiteral("L"), l.Nachname, l.Vorname, l.PLZ,
                                                            l.Ort, l.Strassenname, l.HausNr, l.Tel, l.Handy,
                                                            email, l.Anrede, l.Titel, QString());
        });
}
