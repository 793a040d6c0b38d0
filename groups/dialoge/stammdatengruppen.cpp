/*
 * Carries out three group jobs on student data and supplies the windows for them, plus a fourth
 * window for tidying the document store. In the three jobs a window gathers its fields into an
 * option map and hands it to the engine under an action kind; the registrations at the end tie
 * that kind to the function doing the database work. The map's keys are thus the contract between
 * window and function, and both sides must change together. Each of the three functions works
 * inside alsEinheit, where a returned error text takes back the whole job. The document window
 * bypasses this path and builds its own run.
 */
#include "groups/dialoge/stammdatengruppen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/dokumentenverwaltung.h"
#include "groups/ops/gruppenhilfen.h"
#include "groups/ops/zeugnisbemerkungen.h"
#include "signin/settings.h"
#include "ui/datumfeld.h"
#include "ui/folderdialogs.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// A missing key or unreadable text converts to 0, and 0 or less becomes an empty QVariant. An
// unset choice is therefore stored as no reference rather than as a reference to row 0.
QVariant sgIdOderNull(const QVariantMap &o, const char *name)
{
    const qint64 id = o.value(QLatin1String(name)).toLongLong();
    return id > 0 ? QVariant(id) : QVariant();
}

// Expects the ISO text that Optionen() writes, such as "2024-08-01". A missing entry, an empty
// text or an impossible day such as "2024-02-30" gives an empty value instead of an error.
QVariant sgDatumOderNull(const QVariantMap &o, const char *name)
{
    const QDate d = QDate::fromString(o.value(QLatin1String(name)).toString(), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant();
}

// Puts the student's name before the database message, since the error ends the whole job and the
// user must learn which record caused it.
QString sgFehlerMitName(db::Connection &c, qint64 sid, const QString &fehler)
{
    return hilfe::SchuelerName(c, sid) + QStringLiteral(": ") + fehler;
}

} // namespace

// Adds one row per student linking them to the chosen address, and leaves students alone who
// already have that link. A call without an address records a finding and returns an empty result
// before any database work.
TLaufErgebnis BetriebZuweisen(TGruppenAufruf &aufruf)
{
    const QVariantMap &o = aufruf.optionen;
    const qint64 adresse = o.value(QStringLiteral("Adresse_ID")).toLongLong();
    if (adresse <= 0) {
        aufruf.lauf.befunde() << QStringLiteral("Keine Adresse gewählt");
        return {};
    }
    // The values are the same for every student.
    const QVariantList werte{
        sgIdOderNull(o, "Vertragsart_ID"),     sgDatumOderNull(o, "Vertragsbeginn"),
        sgDatumOderNull(o, "Vertragsende"),    hilfe::Flag(o.value(QStringLiteral("Praktikum")).toBool()),
        sgIdOderNull(o, "Ansprechpartner_ID"), sgIdOderNull(o, "Betreuungslehrer_ID")};
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm);
    db::Connection &c = aufruf.lauf.connection();
    int neu = 0;
    TLaufErgebnis e = aufruf.lauf.alsEinheit([&]() -> QString {
        hilfe::TSql s(c);
        for (int i = 0; i < ids.size(); ++i) {
            if (!aufruf.lauf.fortschritt(i, int(ids.size())))
                return {};
            const qint64 sid = ids.at(i);
            bool ok = true;
            // Whether the pair exists decides between skipping and inserting, so running the job
            // twice adds no second row. An existing row also keeps its old contract data. The ok
            // flag is needed because a failed query would otherwise look like "no such row".
            const QVariant vorhanden =
                s.wert(QStringLiteral("select ID from Schueler_AllgAdr where Schueler_ID=? and Adresse_ID=?"),
                       {sid, adresse}, &ok);
            if (!ok)
                return sgFehlerMitName(c, sid, s.fehler());
            if (vorhanden.isValid())
                continue;
            // The student's highest position, shared by the new row.
            const QVariant sortierung =
                s.wert(QStringLiteral("select max(Sortierung) from Schueler_AllgAdr where Schueler_ID=?"),
                       {sid}, &ok);
            if (!ok)
                return sgFehlerMitName(c, sid, s.fehler());
            // Builds the ten values in the column order of the insert: two keys, then kind, start,
            // end and Praktikum, then the position, then contact and teacher, and last the "+" for
            // AllgAdrAnschreiben. That is 2 + 4 + 1 + 2 + 1, and a new column has to be fitted in
            // at the same place in both lists.
            QVariantList w{sid, adresse};
            w << werte.mid(0, 4) << (sortierung.isNull() ? 0 : sortierung.toInt()) << werte.mid(4)
              << QStringLiteral("+");
            // A result of zero or less counts as failure and ends the job for everyone, not just
            // for this student.
            if (s.insert(
                    QStringLiteral("insert into Schueler_AllgAdr (Schueler_ID, Adresse_ID, Vertragsart_ID, "
                                   "Vertragsbeginn, Vertragsende, Praktikum, Sortierung, "
                                   "Ansprechpartner_ID, Betreuungslehrer_ID, AllgAdrAnschreiben) values "
                                   "(?,?,?,?,?,?,?,?,?,?)"),
                    w) <= 0)
                return sgFehlerMitName(c, sid, s.fehler());
            ++neu;
        }
        aufruf.lauf.fortschritt(int(ids.size()), int(ids.size()));
        return {};
    });
    // The count is reported only without an error, because after one the inserted rows have been
    // taken back.
    if (e.fehler.isEmpty())
        e.bearbeitet = neu;
    return e;
}

// Returns the first number from kandidat upwards that is not in the list. The list must be sorted
// as text, since the search compares strings: with "10", "100", "9" and a start of 9, both 9 and
// 10 are found and 11 is returned. An empty list gives the start value back.
qint64 NaechsteAusweisnummer(qint64 kandidat, const QStringList &benutzt)
{
    while (std::binary_search(benutzt.cbegin(), benutzt.cend(), QString::number(kandidat)))
        ++kandidat;
    return kandidat;
}

// Works in three steps whose order matters: clear old numbers if asked, read the numbers still in
// use, then number the students who have none. All of it is one unit, so a failure while numbering
// also brings the cleared numbers back.
TLaufErgebnis AusweisnummernGenerieren(TGruppenAufruf &aufruf)
{
    const QVariantMap &o = aufruf.optionen;
    db::Connection &c = aufruf.lauf.connection();
    const QSet<qint64> erlaubt(aufruf.erlaubteStamm.cbegin(), aufruf.erlaubteStamm.cend());
    int vergeben = 0;
    TLaufErgebnis e = aufruf.lauf.alsEinheit([&]() -> QString {
        hilfe::TSql s(c);
        // Clearing comes before the numbers in use are read, so that the freed ones can be given
        // out again in the same run. Students outside the permitted set keep theirs.
        if (o.value(QStringLiteral("loeschen")).toBool())
            for (qint64 sid : aufruf.schueler)
                if (erlaubt.contains(sid) &&
                    !s.exec(QStringLiteral("update Schueler set Ausweisnummer=null where ID=?"), {sid}))
                    return sgFehlerMitName(c, sid, s.fehler());
        db::ResultSet rs;
        // Decides which numbers are blocked. With "wiederverwenden" just those held by students
        // not marked deleted and in one of the listed states count, so a number held by anyone
        // else may be issued again. Without it every stored number is blocked.
        const bool ok =
            o.value(QStringLiteral("wiederverwenden")).toBool()
                ? s.rows(
                      QStringLiteral("select Ausweisnummer from Schueler where Ausweisnummer is not null and "
                                     "Status in (0,1,2,3,6) and Geloescht=?"),
                      rs, {QStringLiteral("-")})
                : s.rows(QStringLiteral("select Ausweisnummer from Schueler where Ausweisnummer is not null"),
                         rs);
        if (!ok)
            return s.fehler();
        QStringList benutzt;
        for (const auto &zeile : rs.rows)
            if (!zeile.value(0).toString().isEmpty())
                benutzt << zeile.value(0).toString();
        // Required by the binary search in NaechsteAusweisnummer. Both use QString's own ordering,
        // so "100" stands before "9"; a numeric sort here would make the search miss entries.
        std::sort(benutzt.begin(), benutzt.end());
        qint64 kandidat = o.value(QStringLiteral("beginn")).toLongLong();
        const int gesamt = int(aufruf.schueler.size());
        for (int i = 0; i < gesamt; ++i) {
            if (!aufruf.lauf.fortschritt(i, gesamt))
                return {};
            const qint64 sid = aufruf.schueler.at(i);
            // The first student without permission ends the loop instead of being skipped. No
            // error text is returned, so this is reported as a finding and the numbers given so
            // far still count.
            if (!erlaubt.contains(sid)) {
                aufruf.lauf.befunde()
                    << QStringLiteral("%1: keine Berechtigung, Abbruch").arg(hilfe::SchuelerName(c, sid));
                break;
            }
            bool gelesen = true;
            // Read afresh for each student, so a number cleared above now shows as empty and is
            // replaced, while one that remains is respected.
            const QVariant vorhanden =
                s.wert(QStringLiteral("select Ausweisnummer from Schueler where ID=?"), {sid}, &gelesen);
            if (!gelesen)
                return sgFehlerMitName(c, sid, s.fehler());
            if (!vorhanden.toString().isEmpty())
                continue;
            // The candidate carries on from the previous student and does not restart at "beginn",
            // so the used list is passed through once in total.
            kandidat = NaechsteAusweisnummer(kandidat, benutzt);
            if (!s.exec(QStringLiteral("update Schueler set Ausweisnummer=? where ID=?"),
                        {QString::number(kandidat), sid}))
                return sgFehlerMitName(c, sid, s.fehler());
            ++vergeben;
            // The number just given is not added to the used list, so this step is what prevents
            // it being issued twice. With a start of 100 and 101 in use, the first student gets
            // 100, the candidate becomes 101, and the second gets 102.
            ++kandidat;
        }
        aufruf.lauf.fortschritt(gesamt, gesamt);
        return {};
    });
    if (e.fehler.isEmpty())
        e.bearbeitet = vergeben;
    return e;
}

// Deletes one kind of entry for the whole group by wrapping Execute_VermerkeLoeschen in a single
// unit. The inner result is kept outside the lambda because its count is needed once the unit has
// ended.
TLaufErgebnis VermerkeMerkmaleLoeschen(TGruppenAufruf &aufruf)
{
    // Any text other than exactly "Merkmal", including a missing one, selects the Vermerk branch.
    const bool merkmal = aufruf.optionen.value(QStringLiteral("art")).toString() == QLatin1String("Merkmal");
    const QString schluessel = aufruf.optionen.value(QStringLiteral("schluessel")).toString();
    TLaufErgebnis innen;
    TLaufErgebnis e = aufruf.lauf.alsEinheit([&]() -> QString {
        // The per-student walk on a run of its own: its savepoints sit inside this transaction.
        TGruppenLauf lauf(aufruf.lauf.connection());
        // The same students, rights and options as the outer call; just the run differs. The inner
        // run gathers its own findings, which are copied to the outer one afterwards, even when
        // the deletion failed.
        TGruppenAufruf schritt{lauf,
                               aufruf.schueler,
                               aufruf.erlaubteStamm,
                               aufruf.erlaubteLD,
                               aufruf.schuljahresabschnittsId,
                               aufruf.optionen};
        innen = Execute_VermerkeLoeschen(
            schritt, merkmal ? TVMLoeschArt::laMerkmal_Schule : TVMLoeschArt::laVermerk, schluessel);
        aufruf.lauf.befunde() << lauf.befunde();
        // One student's failure takes back the whole deletion.
        if (!innen.fehler.isEmpty())
            return innen.fehler.first().name + QStringLiteral(": ") + innen.fehler.first().meldung;
        // A user's cancellation is turned into an error text, since an empty return would keep
        // what had been deleted up to then.
        return innen.abgebrochen ? QStringLiteral("Abbruch durch Benutzer") : QString();
    });
    if (e.fehler.isEmpty())
        e.bearbeitet = innen.bearbeitet;
    return e;
}

// --- the windows

namespace {

// The button box owns the button. Assigning a role alone closes nothing: these windows do not
// connect the box's accepted signal, so the click handler decides what happens.
QPushButton *sgKnopf(QDialogButtonBox *box, const QString &text, QDialogButtonBox::ButtonRole rolle,
                     const char *name)
{
    QPushButton *b = box->addButton(text, rolle);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Lets the windows be built without an engine; the null connection is passed on to the list
// helpers.
db::Connection *sgVerbindung(TGruppenAktion *engine)
{
    return engine ? engine->Verbindung() : nullptr;
}

} // namespace

// Builds the form in a state where nothing can be started: the contact list and OK are disabled
// until AdresseSetzen receives an address.
TFrm_GruppenBetrieb::TFrm_GruppenBetrieb(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_GruppenBetrieb"));
    setWindowTitle(QStringLiteral("Schüler einem Betrieb/einer Adresse zuweisen"));
    auto *layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *form = new QFormLayout(layMain);
    auto *adresse = new QHBoxLayout;
    edAdresse = new QLineEdit(layMain);
    edAdresse->setObjectName(QStringLiteral("edAdresse"));
    edAdresse->setReadOnly(true);
    edAdresse->setMinimumWidth(280);
    btnAuswahl = new QPushButton(QStringLiteral("Auswahl"), layMain);
    btnAuswahl->setObjectName(QStringLiteral("btnAuswahl"));
    // The search window is reached through a hook. If the hook is unset or no such dialog is
    // registered, the button is hidden rather than left without effect.
    btnAuswahl->setVisible(GruppenHooks().dialogRegistriert &&
                           GruppenHooks().dialogRegistriert(QStringLiteral("TFrm_AdresseSuchen")));
    adresse->addWidget(edAdresse, 1);
    adresse->addWidget(btnAuswahl);
    form->addRow(QStringLiteral("Betrieb/Adresse"), adresse);
    cbAnsprechpartner = new QComboBox(layMain);
    cbAnsprechpartner->setObjectName(QStringLiteral("cbAnsprechpartner"));
    cbAnsprechpartner->setEnabled(false);
    form->addRow(QStringLiteral("Ansprechpartner"), cbAnsprechpartner);
    cbLehrer = new QComboBox(layMain);
    cbLehrer->setObjectName(QStringLiteral("cbLehrer"));
    dialoghilfe::ListeAusSql(
        cbLehrer, sgVerbindung(engine),
        QStringLiteral("select ID, NachVorname from K_Lehrer order by Nachname, Vorname"));
    form->addRow(QStringLiteral("betreuende Lehrkraft"), cbLehrer);
    cbBeschaeftigungsart = new QComboBox(layMain);
    cbBeschaeftigungsart->setObjectName(QStringLiteral("cbBeschaeftigungsart"));
    dialoghilfe::ListeAusSql(cbBeschaeftigungsart, sgVerbindung(engine),
                             QStringLiteral("select ID, Bezeichnung from K_BeschaeftigungsArt order by "
                                            "Sortierung, Bezeichnung"));
    form->addRow(QStringLiteral("Beschäfigungsart"), cbBeschaeftigungsart);
    // The dates start empty: each has its switch.
    auto datum = [&](const char *name, const char *schalter, const QString &caption, QCheckBox *&box) {
        TDatumFeld *ed = nullptr;
        form->addRow(caption, dialoghilfe::SchalterDatum(layMain, name, schalter, box, ed));
        return ed;
    };
    edVertragsbeginn = datum("edVertragsbeginn", "chbxBeginn", QStringLiteral("Vertragsbeginn"), chbxBeginn);
    edVertragsende = datum("edVertragsende", "chbxEnde", QStringLiteral("Vertragsende"), chbxEnde);
    chbxPraktikum = new QCheckBox(QStringLiteral("Praktikum"), layMain);
    chbxPraktikum->setObjectName(QStringLiteral("chbxPraktikum"));
    form->addRow(QString(), chbxPraktikum);
    auto *knoepfe = new QDialogButtonBox(this);
    btnOK = sgKnopf(knoepfe, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnOK->setEnabled(false);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(layMain);
    lay->addWidget(knoepfe);
    connect(btnAuswahl, &QPushButton::clicked, this, &TFrm_GruppenBetrieb::btnAuswahlClick);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_GruppenBetrieb::btnOKClick);
}

// Takes over an address and brings everything that depends on it into line: the name shown, the
// contacts offered and whether OK can be pressed. The contacts are queried again because they
// belong to one address. An ID of 0 or less disables contact list and OK again.
void TFrm_GruppenBetrieb::AdresseSetzen(qint64 adresseId)
{
    db::Connection *c = sgVerbindung(m_engine);
    FAdr_ID = adresseId;
    edAdresse->setText(
        c ? c->scalar(QStringLiteral("select AllgAdrName1 from K_AllgAdresse where ID=?"), {adresseId})
                .toString()
          : QString());
    dialoghilfe::ListeAusSql(
        cbAnsprechpartner, c,
        QStringLiteral("select ID, Name from AllgAdrAnsprechpartner where Adresse_ID=? order by "
                       "Name, Vorname"),
        {adresseId});
    cbAnsprechpartner->setEnabled(adresseId > 0);
    btnOK->setEnabled(adresseId > 0);
}

void TFrm_GruppenBetrieb::btnAuswahlClick()
{
    // The called window answers through this map. What travels in the arguments is a handle to it,
    // so an Adresse_ID entered there can be read here after the call.
    TAdressErgebnis ergebnis(new QVariantMap);
    if (!GruppenHooks().dialogAufrufen ||
        !GruppenHooks().dialogAufrufen(QStringLiteral("TFrm_AdresseSuchen"),
                                       {{QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}))
        return;
    // A search that left no Adresse_ID reads as 0, and the address chosen earlier stays as it was.
    const qint64 id = ergebnis->value(QStringLiteral("Adresse_ID")).toLongLong();
    if (id > 0)
        AdresseSetzen(id);
}

// Translates the fields into the keys BetriebZuweisen reads. Dates travel as ISO text and are left
// out when there is no valid one, which arrives there as an empty value.
QVariantMap TFrm_GruppenBetrieb::Optionen() const
{
    QVariantMap o{{QStringLiteral("Adresse_ID"), FAdr_ID},
                  {QStringLiteral("Praktikum"), chbxPraktikum->isChecked()},
                  {QStringLiteral("Vertragsart_ID"), dialoghilfe::Schluessel(cbBeschaeftigungsart)},
                  {QStringLiteral("Ansprechpartner_ID"), dialoghilfe::Schluessel(cbAnsprechpartner)},
                  {QStringLiteral("Betreuungslehrer_ID"), dialoghilfe::Schluessel(cbLehrer)}};
    if (const QDate d = dialoghilfe::SchalterDatumWert(chbxBeginn, edVertragsbeginn); d.isValid())
        o.insert(QStringLiteral("Vertragsbeginn"), d.toString(Qt::ISODate));
    if (const QDate d = dialoghilfe::SchalterDatumWert(chbxEnde, edVertragsende); d.isValid())
        o.insert(QStringLiteral("Vertragsende"), d.toString(Qt::ISODate));
    return o;
}

// Also called from the registration below, not just by the button, so it checks the address itself
// instead of relying on the disabled OK.
void TFrm_GruppenBetrieb::btnOKClick()
{
    if (FAdr_ID <= 0 || !m_engine)
        return;
    // The end date is examined only if the start date raised no complaint, so the user sees one
    // message at a time. The window stays open with its entries.
    QString fehler =
        dialoghilfe::SchalterDatumFehler(chbxBeginn, edVertragsbeginn, QStringLiteral("Vertragsbeginn"));
    if (fehler.isEmpty())
        fehler = dialoghilfe::SchalterDatumFehler(chbxEnde, edVertragsende, QStringLiteral("Vertragsende"));
    if (!fehler.isEmpty()) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    // The engine says "Fertig" or lists what failed.
    m_engine->OperationAusfuehren(TGruppenAktionsArt::gaBetriebAdresseZuweisen, Optionen());
    // Closes with mrOk whatever the operation reported; the return code says that it was started,
    // not that it succeeded.
    done(ui::mrOk);
}

TFrm_AusweisNummern::TFrm_AusweisNummern(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_AusweisNummern"));
    setWindowTitle(QStringLiteral("Ausweisnummern automatisch generieren"));
    auto *layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *lay = new QVBoxLayout(layMain);
    chbxLoeschen = new QCheckBox(QStringLiteral("Vorhandene Nummern der Gruppe zuvor löschen"), layMain);
    chbxLoeschen->setObjectName(QStringLiteral("chbxLoeschen"));
    // Clearing existing numbers is open to a logged-in administrator alone. Without an engine
    // there are no rights to ask, so the box stays disabled.
    chbxLoeschen->setEnabled(engine && engine->Rechte().Angemeldet && engine->Rechte().IstAdmin);
    chbxWiederverwenden =
        new QCheckBox(QStringLiteral("Nicht mehr benötigte Nummern \"wiederverwenden\""), layMain);
    chbxWiederverwenden->setObjectName(QStringLiteral("chbxWiederverwenden"));
    lay->addWidget(chbxLoeschen);
    lay->addWidget(chbxWiederverwenden);
    lay->addStretch();
    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnStart = sgKnopf(knoepfe, QStringLiteral("Start"), QDialogButtonBox::AcceptRole, "btnStart");
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(layMain);
    haupt->addWidget(knoepfe);
    connect(btnStart, &QPushButton::clicked, this, &TFrm_AusweisNummern::btnStartClick);
}

// Starts the numbering and leaves the window open, as nothing here closes it or sets a result.
void TFrm_AusweisNummern::btnStartClick()
{
    if (!m_engine)
        return;
    // Deleting the numbers is the administrator's, checked again here.
    bool loeschen = chbxLoeschen->isChecked() && m_engine->Rechte().Angemeldet && m_engine->Rechte().IstAdmin;
    // "No" withdraws the deletion, not the job: the run goes ahead and students who have a number
    // keep it.
    if (loeschen && ui::MessageDialog(QStringLiteral("Wollen Sie wirklich die Ausweisnummern bei den "
                                                     "ausgewählten Schülern löschen?"),
                                      ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        loeschen = false;
    m_engine->OperationAusfuehren(
        TGruppenAktionsArt::gaAusweisnummernGenerieren,
        {{QStringLiteral("loeschen"), loeschen},
         {QStringLiteral("wiederverwenden"), chbxWiederverwenden->isChecked()},
         {QStringLiteral("beginn"), TessilSettings ? TessilSettings->FAusweisBeginnNummernbereich : 0}});
}

TFrm_VermerkeMerkmaleLoeschen::TFrm_VermerkeMerkmaleLoeschen(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_VermerkeMerkmaleLoeschen"));
    setWindowTitle(QStringLiteral("Vermerke/Merkmale löschen"));
    auto *layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *lay = new QVBoxLayout(layMain);
    auto *was = new QGroupBox(QStringLiteral("Was soll gelöscht werden"), layMain);
    auto *wasLay = new QHBoxLayout(was);
    rbVermerk = new QRadioButton(QStringLiteral("Vermerk"), was);
    rbVermerk->setObjectName(QStringLiteral("rbVermerk"));
    rbMerkmal = new QRadioButton(QStringLiteral("Merkmal"), was);
    rbMerkmal->setObjectName(QStringLiteral("rbMerkmal"));
    // Set before the signal is connected, so the list is not filled halfway through construction.
    // The call at the end of the constructor does that once.
    rbVermerk->setChecked(true);
    wasLay->addWidget(rbVermerk);
    wasLay->addWidget(rbMerkmal);
    wasLay->addStretch();
    auto *eintrag = new QGroupBox(QStringLiteral("Zu löschender Eintrag"), layMain);
    auto *eintragLay = new QVBoxLayout(eintrag);
    cbEintrag = new QComboBox(eintrag);
    cbEintrag->setObjectName(QStringLiteral("cbEintrag"));
    eintragLay->addWidget(cbEintrag);
    lay->addWidget(was);
    lay->addWidget(eintrag);
    lay->addStretch();
    auto *knoepfe = new QDialogButtonBox(this);
    btnOK = sgKnopf(knoepfe, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(layMain);
    haupt->addWidget(knoepfe);
    // A changed choice lists the other kind's entries, none chosen.
    connect(rbVermerk, &QRadioButton::toggled, this, [this] { listeFuellen(); });
    connect(cbEintrag, &QComboBox::currentIndexChanged, this,
            [this] { btnOK->setEnabled(dialoghilfe::Schluessel(cbEintrag).isValid()); });
    connect(btnOK, &QPushButton::clicked, this, &TFrm_VermerkeMerkmaleLoeschen::btnOKClick);
    listeFuellen();
}

// Fills the list for the chosen kind. The keys differ in nature, a row ID for Vermerk and the
// Kurztext for Merkmal, which is why btnOKClick sends the key as text together with the kind.
void TFrm_VermerkeMerkmaleLoeschen::listeFuellen()
{
    db::Connection *c = sgVerbindung(m_engine);
    if (rbVermerk->isChecked())
        dialoghilfe::ListeAusSql(
            cbEintrag, c,
            QStringLiteral("select ID, Bezeichnung from K_Vermerkart order by Sortierung, "
                           "Bezeichnung"));
    else
        dialoghilfe::ListeAusSql(
            cbEintrag, c,
            QStringLiteral("select Kurztext, Langtext from EigeneSchule_Merkmale order by "
                           "Langtext"));
    cbEintrag->setCurrentIndex(0);
    // Set here directly as well, because Qt sends currentIndexChanged only when the index really
    // changes, and it may already be 0.
    btnOK->setEnabled(dialoghilfe::Schluessel(cbEintrag).isValid());
}

// Asks for confirmation and passes kind and key to the engine. It sets a result without closing:
// setResult stores the code but does not hide the dialog. With no valid key or no engine it
// returns early and the result stays untouched.
void TFrm_VermerkeMerkmaleLoeschen::btnOKClick()
{
    const QVariant schluessel = dialoghilfe::Schluessel(cbEintrag);
    if (!schluessel.isValid() || !m_engine)
        return;
    if (ui::MessageDialog(QStringLiteral("\"%1\" jetzt löschen?").arg(cbEintrag->currentText()),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        setResult(ui::mrCancel);
        return;
    }
    m_engine->OperationAusfuehren(
        TGruppenAktionsArt::gaVermerkeMerkmaleLoeschen,
        {{QStringLiteral("art"),
          rbMerkmal->isChecked() ? QStringLiteral("Merkmal") : QStringLiteral("Vermerk")},
         {QStringLiteral("schluessel"), schluessel.toString()}});
    setResult(ui::mrOk);
}

TFrm_DokVerwLeeren::TFrm_DokVerwLeeren(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_DokVerwLeeren"));
    setWindowTitle(QStringLiteral("Dokumentenverwaltung aufräumen"));
    auto *layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *lay = new QVBoxLayout(layMain);
    chbxNurLeere =
        new QCheckBox(QStringLiteral("Nur Verzeichnisse entfernen, die keine Dokumente enthalten"), layMain);
    chbxNurLeere->setObjectName(QStringLiteral("chbxNurLeere"));
    // Starts with the milder choice, removing empty directories only. The backup fields are
    // therefore disabled at first, which the zustand() call at the end puts into effect.
    chbxNurLeere->setChecked(true);
    chbxSicherung = new QCheckBox(QStringLiteral("Datensicherung erstellen"), layMain);
    chbxSicherung->setObjectName(QStringLiteral("chbxSicherung"));
    auto *zeile = new QHBoxLayout;
    edSicherung = new QLineEdit(layMain);
    edSicherung->setObjectName(QStringLiteral("edSicherung"));
    btnVerzeichnis = new QPushButton(QStringLiteral("..."), layMain);
    btnVerzeichnis->setObjectName(QStringLiteral("btnVerzeichnis"));
    zeile->addWidget(new QLabel(QStringLiteral("Sicherungsverzeichnis"), layMain));
    zeile->addWidget(edSicherung, 1);
    zeile->addWidget(btnVerzeichnis);
    btnOK = new QPushButton(QStringLiteral("OK"), layMain);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *okZeile = new QHBoxLayout;
    okZeile->addStretch();
    okZeile->addWidget(btnOK);
    lay->addWidget(chbxNurLeere);
    lay->addWidget(chbxSicherung);
    lay->addLayout(zeile);
    lay->addLayout(okZeile);
    lay->addStretch();
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(layMain);
    connect(chbxNurLeere, &QCheckBox::toggled, this, [this] { zustand(); });
    connect(chbxSicherung, &QCheckBox::toggled, this, [this] { zustand(); });
    // The folder already typed in is handed to the chooser, and the field changes only if the
    // chooser reports success.
    connect(btnVerzeichnis, &QPushButton::clicked, this, [this] {
        QString ordner = edSicherung->text();
        if (ui::SelectDirectoryDialog(QString(), QString(), ordner, 0))
            edSicherung->setText(ordner);
    });
    connect(btnOK, &QPushButton::clicked, this, &TFrm_DokVerwLeeren::btnOKClick);
    zustand();
}

// Keeps the fields in step: a backup can be chosen only when directories with documents may go
// too, and a path only when a backup is wanted.
void TFrm_DokVerwLeeren::zustand()
{
    chbxSicherung->setEnabled(!chbxNurLeere->isChecked());
    // Unticking makes sure a backup chosen earlier is not carried out unseen. It fires toggled and
    // so enters this method once more; that inner call finds the box already unticked and ends.
    if (!chbxSicherung->isEnabled())
        chbxSicherung->setChecked(false);
    edSicherung->setEnabled(chbxSicherung->isChecked());
    btnVerzeichnis->setEnabled(chbxSicherung->isChecked());
}

// Checks and confirms first, then runs the job directly instead of through OperationAusfuehren. It
// therefore has to create the run, pass on the rights and show the outcome itself.
void TFrm_DokVerwLeeren::btnOKClick()
{
    if (!m_engine || !m_engine->Verbindung())
        return;
    if (ui::MessageDialog(QStringLiteral("Dokumentenverwaltung jetzt aufräumen?"), ui::mtConfirmation,
                          ui::mbYesNo) != ui::mrYes)
        return;
    const bool sicherung = chbxSicherung->isChecked();
    // An empty path has to be caught here, because further down an empty text stands for "no
    // backup".
    if (sicherung && edSicherung->text().trimmed().isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte geben Sie ein Sicherungsverzeichnis an"), ui::mtError,
                          ui::mbOK);
        return;
    }
    const QString haupt =
        TessilSettings ? TessilSettings->FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis : QString();
    const TBenutzerRechte rechte = m_engine->Rechte();
    m_engine->ListeFuellen();
    {
        // The block limits the run's lifetime: it ends once its findings have been shown and
        // before the result is set.
        TGruppenLauf lauf(*m_engine->Verbindung());
        // Term, option map and the fourth list stay empty, as this job receives its settings as
        // plain arguments below.
        TGruppenAufruf aufruf{lauf, m_engine->SchuelerListe(), m_engine->ErlaubteSchuelerIDs(), {}, 0, {}};
        const TLaufErgebnis e = DokumentenverwaltungAufraeumen(
            aufruf, haupt, sicherung ? edSicherung->text().trimmed() : QString(), chbxNurLeere->isChecked(),
            rechte.Angemeldet && rechte.IstAdmin);
        // Joins the result with the findings of the run; if there is nothing to say, no message
        // appears.
        const QStringList zeilen = e.meldungsZeilen(lauf.befunde());
        if (!zeilen.isEmpty())
            ui::MessageDialog(zeilen.join(QLatin1Char('\n')), ui::mtInformation, ui::mbOK);
    }
    setResult(ui::mrOk);
}

namespace {

// Builds a window for a registration. D needs a constructor that can be called with the engine
// alone. No parent is passed, so the unique_ptr is the sole owner.
template <class D> std::unique_ptr<QWidget> sgErzeuge(TGruppenAktion &engine)
{
    return std::make_unique<D>(&engine);
}

// These kinds are the ones the windows pass to OperationAusfuehren. If a pair no longer matched,
// the window's options would not reach the function written for them.
TESSIL_GRUPPEN_OPERATION(gaBetriebAdresseZuweisen, &BetriebZuweisen);
TESSIL_GRUPPEN_OPERATION(gaAusweisnummernGenerieren, &AusweisnummernGenerieren);
TESSIL_GRUPPEN_OPERATION(gaVermerkeMerkmaleLoeschen, &VermerkeMerkmaleLoeschen);

// The second function leads into the window's own click handler, so a start from outside passes
// the same checks and messages as the button.
TESSIL_GRUPPEN_DIALOG(gaBetriebAdresseZuweisen, TFrm_GruppenBetrieb, &sgErzeuge<TFrm_GruppenBetrieb>,
                      [](QWidget &d, TGruppenAktion &) {
                          if (auto *f = qobject_cast<TFrm_GruppenBetrieb *>(&d))
                              f->btnOKClick();
                      });
// btnStartClick checks the administrator's right again, so this way in cannot clear numbers
// without it.
TESSIL_GRUPPEN_DIALOG(gaAusweisnummernGenerieren, TFrm_AusweisNummern, &sgErzeuge<TFrm_AusweisNummern>,
                      [](QWidget &d, TGruppenAktion &) {
                          if (auto *f = qobject_cast<TFrm_AusweisNummern *>(&d))
                              f->btnStartClick();
                      });
// The confirmation sits inside btnOKClick and is therefore asked on this path too.
TESSIL_GRUPPEN_DIALOG(gaVermerkeMerkmaleLoeschen, TFrm_VermerkeMerkmaleLoeschen,
                      &sgErzeuge<TFrm_VermerkeMerkmaleLoeschen>, [](QWidget &d, TGruppenAktion &) {
                          if (auto *f = qobject_cast<TFrm_VermerkeMerkmaleLoeschen *>(&d))
                              f->btnOKClick();
                      });
// Its own "OK" runs it inside the group window.
TESSIL_GRUPPEN_DIALOG(gaDokumentenverwaltungAufraeumen, TFrm_DokVerwLeeren, &sgErzeuge<TFrm_DokVerwLeeren>,
                      nullptr);

} // namespace

} // namespace groups
